/*
 * Works the draft dialog through its own widgets, as a user would, and then reads the register
 * back to see what a save wrote. The dialog's warnings, questions and errors land in
 * `fake->shown`, and `fake->yes_no_answers` holds the replies to its questions, so a check can
 * count messages and go on without a user. The clock stands at 15/01/2024 09:30:05, which settles
 * the default date, the serials and the timestamps. Where a call blocks until a window closes, a
 * timer is queued before it and does its work from inside that window's event loop, so the timer
 * must come first.
 */
#include "app_paths.h"
#include "records/widgets/draft_dialog.h"
#include "records/draft_store.h"
#include "records/party_store.h"
#include "records/widgets/date_picker.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/party_dialog.h"
#include "records/widgets/party_manager.h"
#include "records_fixture.h"
#include "settings.h"
#include "status_text.h"
#include "store/database.h"
#include "support/fixed_clock.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::install_fixed_clock;
using testing::RecordsWidgetTest;

const std::string ACC20 = "12345678901234567890";

// Gives back the new row's id, for tests that insert a draft by hand or compare its `payee_id`.
// The second payee value stays empty.
std::int64_t add_payee(const std::string& name) { return insert_party(DB_PATH, PAYEES, {name, ""}); }
std::int64_t add_drawer(const std::string& name)
{
    // The values go in by position, in the order of the drawer columns, so a change to that order
    // has to be followed here.
    return insert_party(DB_PATH, DRAWERS, {name, "Rue 1", "Sfax", "BIAT", "Av. Habib", ACC20, "TND"});
}

// A draft as stored, by column.
std::map<std::string, std::string> stored(std::int64_t id)
{
    // The keys of the map are these column names. A test that looks up a column missing from this
    // list gets an empty string from operator[], not an error.
    static const char* cols[] = {"serial", "payee_id", "drawer_id", "date", "due_date", "amount", "invoice_date",
                                 "invoice_number", "purpose", "observation", "status", "created_at", "updated_at"};
    // A connection of its own sees what the dialog has committed, not what it merely holds in its
    // entries.
    Connection conn(DB_PATH);
    std::map<std::string, std::string> out;
    for (const char* c : cols) {
        // A column name cannot be bound as a parameter, so it is joined into the text from the
        // fixed list above; the id is bound. With no such draft the map stays empty and each
        // lookup yields "".
        auto rows = conn.query(std::string("SELECT ") + c + " FROM drafts WHERE id = ?", {id});
        if (!rows.empty())
            out[c] = value_text(rows[0][0]);
    }
    return out;
}

// Counts over a fresh connection, so a refused save shows as an unchanged number.
std::size_t draft_count()
{
    Connection conn(DB_PATH);
    return conn.query("SELECT id FROM drafts").size();
}

// Adds the fixed clock and ways to open and fill the dialog to the records fixture. `root`,
// `ui()`, `app` and `fake` are inherited.
class DraftDialogTest : public RecordsWidgetTest {
protected:
    void SetUp() override
    {
        RecordsWidgetTest::SetUp();
        // The handle is kept so that a test can advance the time; until then, drafts saved in one
        // test all fall in the same second.
        clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
    }
    // Without an id the dialog starts a new draft, with one it edits that draft. It is opened with
    // show(), which returns at once, so the test can fill the entries and call save() itself.
    std::unique_ptr<DraftDialog> open(std::optional<std::int64_t> id = std::nullopt)
    {
        auto d = std::make_unique<DraftDialog>(root.get(), *ui().composer(), qs(t(id ? "dlg_edit_title" : "dlg_new_title")), id);
        d->show();
        return d;
    }
    // A failed step inside a register would otherwise leave the dialog waiting.
    static void close_registers_later(DraftDialog* d)
    {
        // The dialog is the timer's context: if it is destroyed within the ten seconds, the
        // callback is dropped and never touches a dead pointer.
        QTimer::singleShot(10000, d, [d] {
            for (auto* m : d->findChildren<PartyManager*>())
                m->close();
        });
    }
    // findText() gives -1 for a name that is not in the list, and that clears the choice. A
    // misspelt name therefore shows up later as a missing payee or drawer.
    static void pick(QComboBox* box, const QString& name) { box->setCurrentIndex(box->findText(name)); }
    std::shared_ptr<testing::FixedClock> clock;
};

TEST_F(DraftDialogTest, NewDraftStartsWithTodayAndTheActiveStatusOfTheLanguage)
{
    add_payee("Ali");
    add_drawer("Sotumag");
    // The dialog is built anew after each switch, so its title and status are checked against the
    // language in force when it opened.
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        auto d = open();
        EXPECT_EQ(d->windowTitle(), qs(t("dlg_new_title")));
        EXPECT_EQ(d->entry("date")->text(), "15/01/2024");
        EXPECT_EQ(d->status_box()->currentText(), qs(t("status_active"))) << lang;
        EXPECT_EQ(d->status_box()->count(), 4);
        // One payee and one drawer exist, yet neither is chosen in advance: the user has to pick
        // even when there is a single choice.
        EXPECT_EQ(d->payee_box()->currentIndex(), -1);
        EXPECT_EQ(d->drawer_box()->currentIndex(), -1);
        EXPECT_EQ(d->payee_box()->count(), 1);
        for (auto key : {"due_date", "amount", "invoice_date", "invoice_number", "purpose", "observation"})
            EXPECT_TRUE(d->entry(key)->text().isEmpty()) << key;
    }
}

// The steps add up on one dialog: what an earlier step entered stays, so the order of the table is
// the order in which save() checks. A new check in save() needs its row at the matching place.
TEST_F(DraftDialogTest, SaveWarnsForTheFirstFailedCheckInOrderThenWrites)
{
    // French decides two results below: the comma in "1 234,5" is the decimal sign, and the status
    // is stored as "En cours".
    apply_language("fr");
    add_payee("Ali");
    add_drawer("Sotumag");
    auto d = open();
    QSignalSpy saved(d.get(), &DraftDialog::saved);
    // The date is wrong from the first step on, yet the payee, drawer and amount warnings come
    // first. That shows the date is checked after them.
    d->entry("date")->clear();

    // Each step fixes the previous warning and meets the next one.
    const std::vector<std::pair<std::function<void()>, const char*>> steps = {
        {[] {}, "validation_payee_required"},
        {[&] { pick(d->payee_box(), "Ali"); }, "validation_drawer_required"},
        {[&] { pick(d->drawer_box(), "Sotumag"); }, "validation_amount"},
        {[&] { d->entry("amount")->setText("abc"); }, "validation_amount"},
        {[&] { d->entry("amount")->setText(" 1 234,5 "); d->entry("date")->setText("   "); },
         "validation_date_required"},
        {[&] { d->entry("date")->setText(" 15-01-2024 "); }, "validation_due_date_required"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        d->save();
        // The messages pile up over the loop, so i + 1 means one message for each save. It is an
        // ASSERT because the next lines index the list.
        ASSERT_EQ(fake->shown.size(), i + 1);
        EXPECT_EQ(fake->shown[i].kind, "warning");
        EXPECT_EQ(fake->shown[i].title, qs(t("validation_title")));
        EXPECT_EQ(fake->shown[i].text, qs(t(steps[i].second))) << i;
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(draft_count(), 0u);
    }
    EXPECT_EQ(d->entry("amount")->text(), " 1 234,5 ");  // entries kept through the warnings

    d->entry("due_date")->setText("15-04-2024");
    d->entry("invoice_date")->setText("2024-01-15");
    d->entry("purpose")->setText("  Marchandises ");
    d->save();
    // Still the six warnings of the loop: the good save adds no message.
    EXPECT_EQ(fake->shown.size(), steps.size());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(draft_count(), 1u);
    auto row = stored(1);
    // The serial is the clock's reading without separators: 2024, 01, 15, then 09, 30, 05.
    EXPECT_EQ(row["serial"], "BD-20240115093005");
    EXPECT_EQ(row["date"], "15/01/2024");
    EXPECT_EQ(row["due_date"], "15/04/2024");
    EXPECT_EQ(row["invoice_date"], "15/01/2024");
    // " 1 234,5 " loses its spaces and its comma becomes a point. The dates typed with dashes,
    // year first or last, are likewise stored as day/month/year.
    EXPECT_EQ(row["amount"], "1234.5");
    EXPECT_EQ(row["purpose"], "Marchandises");
    EXPECT_EQ(row["status"], "En cours");
    EXPECT_EQ(row["created_at"], "15/01/2024 09:30:05");
    EXPECT_EQ(row["updated_at"], "15/01/2024 09:30:05");
    // The opener is told, to reload its list.
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(DraftDialogTest, SavingWhatLooksLikeAnotherDraftAsksAndNoKeepsEveryEntry)
{
    const std::int64_t p = add_payee("Ali"), dr = add_drawer("Sotumag");
    // The first draft goes in through the store, past the dialog, so no question is asked for it
    // and `fake->shown` is still empty when the dialog opens.
    DraftForm f = new_draft_form();
    f.due_date = "15/04/2024";
    f.amount = "1500";
    f.invoice_number = "F-17";
    insert_draft(DB_PATH, std::get<CheckedDraft>(check_draft(p, dr, f)));
    // One second later the new draft gets a serial of another second, so the serial named in the
    // question can belong to the first draft alone.
    clock->advance(std::chrono::seconds(1));

    auto d = open();
    pick(d->payee_box(), "Ali");
    pick(d->drawer_box(), "Sotumag");
    // Amount and due date differ from the first draft (980 against 1500, 30/04 against 15/04). The
    // question must come from the invoice number F-17 that both carry.
    d->entry("amount")->setText("980");
    d->entry("due_date")->setText("30/04/2024");
    d->entry("invoice_number")->setText("F-17");
    d->entry("purpose")->setText("Second delivery");
    // One answer, No, for the first save. The second save finds it used up and goes through as a
    // yes.
    fake->yes_no_answers = {false};
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_EQ(fake->shown[0].title, qs(t("warn_duplicate_title")));
    EXPECT_EQ(fake->shown[0].text,
              qs(t("warn_duplicate_invoice", {{"serial", std::string("BD-20240115093005")}, {"date", std::string("15/01/2024")}})));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(draft_count(), 1u);
    EXPECT_EQ(d->entry("purpose")->text(), "Second delivery");
    EXPECT_EQ(d->payee_box()->currentText(), "Ali");

    d->save();  // answered yes
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(draft_count(), 2u);

    // Editing asks too, naming the other draft.
    fake->shown.clear();
    // Draft 2 is saved unchanged and asks once, naming draft 1. A draft is compared with the
    // others and not with itself, or its own serial would turn up here.
    auto again = open(2);
    again->save();
    EXPECT_TRUE(fake->shown.size() == 1u && fake->shown[0].text.contains("BD-20240115093005"));
}

TEST_F(DraftDialogTest, AStatusOfTheOtherLanguageShowsAsItsMatchAndIsKeptUntilChanged)
{
    std::int64_t p = add_payee("Ali"), dr = add_drawer("Sotumag");
    {
        // Written straight into the table, since the dialog would store the status in its own
        // language and stamp the clock's time. The French text and the times of 2023 are what the
        // test needs.
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, amount, status, created_at, updated_at) "
            "VALUES ('BD-20230101080000', ?, ?, '01/01/2023', '01/03/2023', 1500, 'En cours', "
            "'01/01/2023 08:00:00', '01/01/2023 08:00:00')",
            {p, dr});
    }
    apply_language("en");
    auto d = open(1);
    EXPECT_EQ(d->payee_box()->currentText(), "Ali");
    EXPECT_EQ(d->drawer_box()->currentText(), "Sotumag");
    EXPECT_EQ(d->entry("amount")->text(), "1500.0");
    // Shown as the English choice it means, stored text untouched.
    EXPECT_EQ(d->status_box()->currentIndex(), 0);
    EXPECT_EQ(d->status_box()->currentText(), "Active");
    // form() returns the stored text while the box shows its English match. If it returned the
    // shown text, an edit of any other field would silently translate the status.
    EXPECT_EQ(d->form().status, "En cours");
    // The different wording on screen does not count as a change, so closing this dialog would ask
    // nothing.
    EXPECT_FALSE(d->has_changes());
    d->save();
    EXPECT_TRUE(fake->shown.empty());
    auto row = stored(1);
    EXPECT_EQ(row["status"], "En cours");
    EXPECT_EQ(row["amount"], "1500.0");
    EXPECT_EQ(row["serial"], "BD-20230101080000");
    EXPECT_EQ(row["created_at"], "01/01/2023 08:00:00");
    // A save without changes still moves `updated_at` to the clock's time, while the serial and
    // `created_at` keep their values of 2023.
    EXPECT_EQ(row["updated_at"], "15/01/2024 09:30:05");

    // Choosing another status stores it in the language of the window.
    auto again = open(1);
    // Index 2 is the paid status in either language; the window is English, so "Paid" is stored in
    // place of "En cours".
    again->status_box()->setCurrentIndex(2);
    again->save();
    EXPECT_EQ(stored(1)["status"], "Paid");

    // Each known text of either language selects its choice; an unknown one is shown as stored.
    const std::pair<const char*, int> cases[] = {
        {"Pay\u00e9e", 2}, {"Annul\u00e9e", 1}, {"Expired", 3}, {"Active", 0}, {"On hold", -1}};
    // Five texts under two languages. "Payée" selects index 2 in both, shown as the word of the
    // window's language, while "On hold" matches no status and gives -1.
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        for (const auto& [status, index] : cases) {
            Connection conn(DB_PATH);
            conn.execute("UPDATE drafts SET status = ? WHERE id = 1", {std::string(status)});
            auto shown = open(1);
            EXPECT_EQ(shown->status_box()->currentIndex(), index) << lang << " " << status;
            // With no choice selected the box has no current text, so an unknown status can be
            // seen only as its placeholder.
            if (index >= 0)
                EXPECT_EQ(shown->status_box()->currentText(), qs(t(STATUS_KEYS[static_cast<std::size_t>(index)])));
            else
                EXPECT_EQ(shown->status_box()->placeholderText(), status);
            // Holds for known and unknown texts alike: what form() hands to a save is the text
            // that was stored.
            EXPECT_EQ(shown->form().status, status);
        }
    }
    // The loop ended in French, so the language is set back to English.
    apply_language("en");
}

TEST_F(DraftDialogTest, DatesMustBeCalendarDatesAndCommonFormsAreTurnedIntoTheirOwn)
{
    add_payee("Ali");
    add_drawer("Sotumag");
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;  // nullptr: refused with the field's message
        const char* refusal;
    };
    // A row either names the stored form or the message, never both. 29/02/2027 is refused because
    // 2027 is no leap year, and a year of two digits is refused rather than guessed.
    const Case cases[] = {
        {"due_date", "1/2/2027", "01/02/2027", nullptr},
        {"due_date", "15.02.2027", "15/02/2027", nullptr},
        {"due_date", "15-02-2027", "15/02/2027", nullptr},
        {"due_date", " 2027-02-15 ", "15/02/2027", nullptr},
        {"invoice_date", "2027-02-15", "15/02/2027", nullptr},
        {"due_date", "31/02/2027", nullptr, "validation_due_date_invalid"},
        {"due_date", "32/01/2027", nullptr, "validation_due_date_invalid"},
        {"due_date", "abc", nullptr, "validation_due_date_invalid"},
        {"due_date", "15/02/27", nullptr, "validation_due_date_invalid"},
        {"date", "29/02/2027", nullptr, "validation_date_invalid"},
        {"invoice_date", "15/02/27", nullptr, "validation_invoice_date_invalid"},
    };
    int amount = 0;
    for (const auto& c : cases) {
        fake->shown.clear();
        clock->advance(std::chrono::seconds(1));  // a serial of its own
        auto d = open();
        pick(d->payee_box(), "Ali");
        pick(d->drawer_box(), "Sotumag");
        d->entry("amount")->setText(QString::number(++amount));  // no duplicate question
        // A good due date goes in first and the tested field is written over it. In the rows for
        // `date` and `invoice_date` it stays, so a refusal can come from the tested field alone.
        d->entry("due_date")->setText("15/04/2024");
        d->entry(c.field)->setText(c.typed);
        d->save();
        if (!c.stored) {
            ASSERT_EQ(fake->shown.size(), 1u) << c.typed;
            EXPECT_EQ(fake->shown[0].kind, "warning");
            EXPECT_EQ(fake->shown[0].text, qs(t(c.refusal))) << c.typed;
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->entry(c.field)->text(), c.typed) << "the entry is kept";
            // focusWidget() tells which child of the dialog was last given the focus, which works
            // even when the window itself is not the active one.
            EXPECT_EQ(d->focusWidget(), d->entry(c.field)) << "the wrong field takes the focus";
            // close() would ask about discarding the entries; hide() leaves without that question.
            d->hide();
            continue;
        }
        EXPECT_TRUE(fake->shown.empty()) << c.typed << ": " << (fake->shown.empty() ? "" : ss(fake->shown[0].text));
        ASSERT_EQ(d->result(), QDialog::Accepted) << c.typed;
        // Refused rows add no draft, so the row number in the table is not the id. After the save
        // the dialog itself knows the id of the draft it wrote.
        EXPECT_EQ(stored(*d->draft_id())[c.field], c.stored) << c.typed;
    }
}

// "31/02/2027" and a year of two digits are refused when typed. Here they were in the register
// already, and a date left alone is not checked again, so old drafts can still be edited.
TEST_F(DraftDialogTest, StoredDatesInOtherFormsAreShownAndKeptUntilChanged)
{
    std::int64_t p = add_payee("Ali"), dr = add_drawer("Sotumag");
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, invoice_date, amount, status) "
            "VALUES ('BD-1', ?, ?, '2024/01/15', '31/02/2027', '1/2/24', 5, 'Active')",
            {p, dr});
    }
    auto d = open(1);
    EXPECT_EQ(d->entry("date")->text(), "2024/01/15");
    EXPECT_EQ(d->entry("due_date")->text(), "31/02/2027");
    EXPECT_EQ(d->entry("invoice_date")->text(), "1/2/24");
    // Some other field has to change, to show that a real edit leaves the three dates as they
    // were.
    d->entry("purpose")->setText("Goods");
    d->save();
    EXPECT_TRUE(fake->shown.empty());
    auto row = stored(1);
    EXPECT_EQ(row["date"], "2024/01/15");
    EXPECT_EQ(row["due_date"], "31/02/2027");
    EXPECT_EQ(row["invoice_date"], "1/2/24");
    EXPECT_EQ(row["purpose"], "Goods");

    // A changed date must be a real one.
    auto again = open(1);
    // The stored date was no better than this one, but a changed entry loses its exemption:
    // 30/02/2027 is refused.
    again->entry("due_date")->setText("30/02/2027");
    again->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("validation_due_date_invalid")));
    again->entry("due_date")->setText("28/02/2027");
    again->save();
    EXPECT_EQ(stored(1)["due_date"], "28/02/2027");
    // The exemption goes by field: the due date was corrected and checked, and the untouched
    // invoice date still passed in its old form.
    EXPECT_EQ(stored(1)["invoice_date"], "1/2/24");
}

TEST_F(DraftDialogTest, DatePickerFillsTheEntryFromTheKeyboardOrAClick)
{
    add_payee("Ali");
    auto d = open();
    for (const char* key : {"date", "due_date", "invoice_date"})
        ASSERT_TRUE(d->date_picker(key)) << key;
    // Fields that hold no date have no picker, and asking for one gives null.
    EXPECT_FALSE(d->date_picker("amount"));
    EXPECT_NE(d->date_picker("due_date")->focusPolicy() & Qt::TabFocus, 0) << "reachable with Tab";

    // Alt+Down in an empty entry opens on today; arrows and Return choose.
    QLineEdit* due = d->entry("due_date");
    due->setFocus();
    QTest::keyClick(due, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* cal = d->date_picker("due_date")->calendar();
    ASSERT_TRUE(cal);
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 1, 15));
    // The keys must reach the part of the calendar that has the focus, as they would from a
    // keyboard; the calendar itself stands in if no part has it.
    QWidget* grid = cal->focusWidget() ? cal->focusWidget() : cal;
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    // From 15 January, Right goes to the 16th, Down a week on to the 23rd, and Return writes that
    // day into the entry.
    EXPECT_EQ(due->text(), "23/01/2024");
    // A closed calendar is deleted later, through the event loop. Without running those deletes,
    // calendar() could still return it.
    flush_deletes();
    EXPECT_FALSE(d->date_picker("due_date")->calendar());

    // The button opens on the entry's own date; Escape leaves the entry as it was.
    d->entry("invoice_date")->setText("2027-02-15");
    QTest::mouseClick(d->date_picker("invoice_date"), Qt::LeftButton);
    cal = d->date_picker("invoice_date")->calendar();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->selectedDate(), QDate(2027, 2, 15));
    QTest::keyClick(cal->focusWidget() ? cal->focusWidget() : cal, Qt::Key_Escape);
    flush_deletes();
    EXPECT_FALSE(d->date_picker("invoice_date")->calendar());
    // Opening the calendar reads the date but does not rewrite the entry: it keeps its typed form,
    // not 15/02/2027.
    EXPECT_EQ(d->entry("invoice_date")->text(), "2027-02-15");
    EXPECT_TRUE(d->isVisible()) << "Escape closed the calendar, not the dialog";

    // A click on a day takes it at once.
    d->date_picker("date")->open_calendar();
    cal = d->date_picker("date")->calendar();
    ASSERT_TRUE(cal);
    cal->setSelectedDate(QDate(2024, 3, 1));
    // The pictures are only written out; no check rests on them.
    d->grab().save("/tmp/velmora_draft_dialog_dates.png");
    cal->grab().save("/tmp/velmora_date_calendar.png");
    // The signal is sent directly, since the place of a day's cell on the screen depends on the
    // layout.
    emit cal->clicked(QDate(2024, 3, 1));
    EXPECT_EQ(d->entry("date")->text(), "01/03/2024");
}

TEST_F(DraftDialogTest, EscapeOrCloseAsksBeforeDiscardingChangesOnly)
{
    add_payee("Ali");
    // Nothing changed: Escape closes without a question.
    auto d = open();
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(fake->shown.empty());

    struct Case {
        const char* what;
        std::function<void(DraftDialog&)> change;
        std::function<void(DraftDialog&)> leave;
    };
    // Escape, the window's close control and Cancel are each paired with a change to a different
    // field, so all three ways out must ask.
    const Case cases[] = {
        {"typed amount, Escape", [](DraftDialog& w) { QTest::keyClicks(w.entry("amount"), "12"); },
         [](DraftDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"chosen payee, close control", [](DraftDialog& w) { w.payee_box()->setCurrentIndex(0); },
         [](DraftDialog& w) { w.close(); }},
        {"other status, Cancel", [](DraftDialog& w) { w.status_box()->setCurrentIndex(2); },
         [](DraftDialog& w) { w.reject(); }},
    };
    for (const auto& c : cases) {
        fake->shown.clear();
        auto w = open();
        c.change(*w);
        fake->yes_no_answers = {false};
        // `leave` runs twice on the same dialog: No keeps it open with its change, then Yes closes
        // it.
        c.leave(*w);
        ASSERT_EQ(fake->shown.size(), 1u) << c.what;
        EXPECT_EQ(fake->shown[0].kind, "question");
        EXPECT_EQ(fake->shown[0].text, qs(t("dlg_confirm_discard")));
        EXPECT_TRUE(w->isVisible()) << c.what << ": No keeps the dialog and its entries";
        fake->yes_no_answers = {true};
        c.leave(*w);
        EXPECT_FALSE(w->isVisible()) << c.what;
        EXPECT_EQ(w->result(), QDialog::Rejected);
    }
    EXPECT_EQ(draft_count(), 0u);

    // A change undone is no change.
    fake->shown.clear();
    // Typing 5 and clearing it brings the entry back to what it was when opened. Changes are
    // judged by the present values, not by whether something was typed.
    auto undone = open();
    undone->entry("amount")->setText("5");
    undone->entry("amount")->clear();
    QTest::keyClick(undone.get(), Qt::Key_Escape);
    EXPECT_FALSE(undone->isVisible());
    EXPECT_TRUE(fake->shown.empty());
}

TEST_F(DraftDialogTest, AmountInWordsFollowsTheTypingInTheInterfaceLanguage)
{
    add_payee("Ali");
    add_drawer("Sotumag");
    struct Step {
        const char* typed;
        const char* en;
        const char* fr;
    };
    // "1.234,5" is a different sum in each language: in English the point is the decimal sign and
    // gives 1 dinar and 234 millimes, in French the comma is and gives 1234 dinars and 500
    // millimes.
    const Step steps[] = {
        {"1500", "One thousand five hundred dinars", "Mille cinq cents dinars"},
        {"1.234,5", "One dinars and two hundred thirty-four millimes",
         "Mille deux cent trente-quatre dinars et cinq cents millimes"},
        {"-5", "Amount must be a valid number.", "Le montant doit etre un nombre valide."},
        {"", "", ""},
    };
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        auto d = open();
        QLineEdit* amount = d->entry("amount");
        EXPECT_EQ(d->amount_words()->text(), "");
        for (const auto& s : steps) {
            amount->clear();
            // Typed key by key, because the words have to follow typing. The clear() before it
            // keeps the last sum from running into this one.
            QTest::keyClicks(amount, s.typed);
            EXPECT_EQ(d->amount_words()->text(), QString::fromUtf8(LANG == "fr" ? s.fr : s.en))
                << lang << " " << s.typed;
        }
    }
}

TEST_F(DraftDialogTest, StoredAmountsABillCannotCarryStayAsTheyAreUntilCorrected)
{
    std::int64_t p = add_payee("Ali"), dr = add_drawer("Sotumag");
    {
        Connection conn(DB_PATH);
        // The dialog refuses a negative amount, so one can get into the register here only by a
        // direct insert.
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, amount, status) "
            "VALUES ('BD-1', ?, ?, '01/01/2023', '01/03/2023', -5.25, 'Active')",
            {p, dr});
    }
    apply_language("en");
    auto d = open(1);
    EXPECT_EQ(d->entry("amount")->text(), "-5.25");
    EXPECT_EQ(d->amount_words()->text(), qs(t("validation_amount")));
    // Unlike an old date, an untouched amount is checked again on every save, so this draft cannot
    // be saved until it is corrected.
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("validation_amount")));
    EXPECT_EQ(stored(1)["amount"], "-5.25");

    // Corrected, it is stored as its figure shows it.
    d->entry("amount")->setText("5.2496");
    // 5.2496 is rounded to whole millimes, 5.250, for the words, and the save stores that same
    // 5.25. The words and the stored figure must not drift apart.
    EXPECT_EQ(d->amount_words()->text(), "Five dinars and two hundred fifty millimes");
    d->save();
    EXPECT_EQ(stored(1)["amount"], "5.25");
}

TEST_F(DraftDialogTest, DuplicateNamesResolveToTheFirstInTheList)
{
    std::int64_t first = add_payee("Same");
    add_payee("Same");
    add_drawer("D");
    auto d = open();
    ASSERT_EQ(d->payee_box()->count(), 2);
    d->payee_box()->setCurrentIndex(1);  // the second "Same"
    d->drawer_box()->setCurrentIndex(0);
    d->entry("amount")->setText("10");
    d->entry("due_date")->setText("01/02/2024");
    d->save();
    ASSERT_EQ(draft_count(), 1u);
    // The second "Same" was chosen, but the draft refers to the first: a choice is turned into a
    // payee by its name, not by its place in the list.
    EXPECT_EQ(stored(1)["payee_id"], std::to_string(first));
}

TEST_F(DraftDialogTest, AbsentPayeeRowOpensEmptyAndSavingAsksForAPayee)
{
    std::int64_t p = add_payee("Gone"), dr = add_drawer("D");
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, amount) "
                     "VALUES ('BD-1', ?, ?, '1/1/24', '2/2/24', 5)",
                     {p, dr});
        // SQLite would refuse to delete a payee that a draft refers to. The setting belongs to
        // this connection alone, so the dialog's own connections are not affected.
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("DELETE FROM payees");
    }
    auto d = open(1);
    // The missing payee leaves the box without a choice, and the drawer, which is still there, is
    // shown. Saving then stops at the payee check.
    EXPECT_EQ(d->payee_box()->currentIndex(), -1);
    EXPECT_EQ(d->drawer_box()->currentText(), "D");
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("validation_payee_required")));
}

TEST_F(DraftDialogTest, DraftRemovedMeanwhileOpensAsNewAndSavingWritesNothing)
{
    add_payee("P");
    add_drawer("D");
    // No draft has the id 42, so the dialog fills itself as for a new one, with today's date.
    auto d = open(42);
    EXPECT_EQ(d->entry("date")->text(), "15/01/2024");
    EXPECT_EQ(d->payee_box()->currentIndex(), -1);
    d->payee_box()->setCurrentIndex(0);
    d->drawer_box()->setCurrentIndex(0);
    d->entry("amount")->setText("1");
    d->entry("due_date")->setText("01/02/2024");
    d->save();
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The save is still an edit of draft 42 and matches no row. It must not turn into an insert,
    // which would bring a deleted draft back.
    EXPECT_EQ(draft_count(), 0u);
}

TEST_F(DraftDialogTest, RenamedChosenPayeeIsClearedAfterItsRegisterCloses)
{
    std::int64_t p = add_payee("Old name");
    add_drawer("D");
    auto d = open();
    d->payee_box()->setCurrentIndex(0);
    QSignalSpy register_closed(d.get(), &DraftDialog::register_closed);

    // Works in the register while the dialog waits for it to close.
    close_registers_later(d.get());
    // Queued now, it runs once the register's event loop turns. A failed ASSERT leaves this
    // callback but not the register, and then the timer set above closes it.
    QTimer::singleShot(0, [&] {
        auto* m = open_child<PayeeManager>(d.get());
        ASSERT_TRUE(m);
        m->table()->selectRow(0);
        m->edit_row();
        auto* edit = open_child<PayeeDialog>(m);
        ASSERT_TRUE(edit);
        edit->entry("payee_name")->setText("New name");
        edit->save();
        m->new_row();
        auto* added = open_child<PayeeDialog>(m);
        ASSERT_TRUE(added);
        added->entry("payee_name")->setText("Added");
        added->save();
        m->close();
    });
    // Returns only when the register has closed, so the checks below see its outcome.
    d->_edit_payee_from_draft();

    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(read_party(DB_PATH, PAYEES, p)->at(0), "New name");
    // The choice is found again by name after the reload. "Old name" is gone, so the box is
    // emptied even though the row and its id are the same.
    EXPECT_EQ(d->payee_box()->currentIndex(), -1);
    ASSERT_EQ(d->payee_box()->count(), 2);
    // "Added" was inserted last and is listed first: the box does not follow the order of
    // insertion.
    EXPECT_EQ(d->payee_box()->itemText(0), "Added");
    EXPECT_EQ(d->payee_box()->itemText(1), "New name");
    // The opener is told, to reload its list where names show.
    EXPECT_EQ(register_closed.count(), 1);
}

TEST_F(DraftDialogTest, ChosenDrawerStaysChosenWhenItsRegisterChangesNothing)
{
    add_payee("P");
    add_drawer("Kept");
    auto d = open();
    d->drawer_box()->setCurrentIndex(0);
    close_registers_later(d.get());
    QTimer::singleShot(0, [&] {
        auto* m = open_child<DrawerManager>(d.get());
        ASSERT_TRUE(m);
        m->close();
    });
    d->_edit_drawer_from_draft();
    // The list is reloaded here as well; the name is still in it and is chosen again.
    EXPECT_EQ(d->drawer_box()->currentText(), "Kept");
}

TEST_F(DraftDialogTest, ASecondDraftInTheSameSecondIsSavedAtOnceWithASerialOfItsOwn)
{
    add_payee("P");
    add_drawer("D");
    // Both drafts are filled alike; the second then gets another amount, without which the
    // duplicate question would come up.
    auto fill = [](DraftDialog& d) {
        d.payee_box()->setCurrentIndex(0);
        d.drawer_box()->setCurrentIndex(0);
        d.entry("amount")->setText("100");
        d.entry("due_date")->setText("15/02/2024");
        d.entry("observation")->setText("second");
    };
    auto first = open();
    fill(*first);
    first->save();
    ASSERT_EQ(draft_count(), 1u);

    auto second = open();
    fill(*second);
    second->entry("amount")->setText("200");  // not the same bill, only the same second
    second->save();
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(second->result(), QDialog::Accepted);
    ASSERT_EQ(draft_count(), 2u);
    EXPECT_EQ(stored(1)["serial"], "BD-20240115093005");
    // The serial made from the clock is taken, so the second draft gets "-2". Its `created_at` is
    // the same second as the first one's.
    EXPECT_EQ(stored(2)["serial"], "BD-20240115093005-2");
    EXPECT_EQ(stored(2)["created_at"], "15/01/2024 09:30:05");
    EXPECT_EQ(stored(2)["observation"], "second");
}

// Waits out the 5-second busy timeout once.
TEST_F(DraftDialogTest, DatabaseLockedByAnotherProcessKeepsTheDialogOpen)
{
    add_payee("P");
    add_drawer("D");
    auto d = open();
    d->payee_box()->setCurrentIndex(0);
    d->drawer_box()->setCurrentIndex(0);
    d->entry("amount")->setText("7.5");
    d->entry("due_date")->setText("15/02/2024");

    auto other = std::make_unique<Connection>(DB_PATH);
    // IMMEDIATE takes SQLite's write lock at once, without a write of its own. The dialog's save
    // waits for it until the timeout and then fails.
    other->execute("BEGIN IMMEDIATE");
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->entry("amount")->text(), "7.5");
    // The lock has to go before the next save, or that one would wait and fail too.
    other->execute("ROLLBACK");
    other.reset();
    EXPECT_EQ(draft_count(), 0u);

    d->save();
    // Still the one error from before: the same dialog, with its entries untouched, saves without
    // another message.
    EXPECT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(stored(1)["amount"], "7.5");
}

// The main window's commands: New and Edit wait for the modal dialog.
TEST_F(DraftDialogTest, NewAndEditCommandsWaitForTheDialogThenShowTheSavedDraft)
{
    apply_language("en");
    add_payee("P");
    add_drawer("D");
    // A failed ASSERT in a callback below would leave its dialog open and the command waiting.
    // This closes whatever modal window is up after ten seconds.
    QTimer::singleShot(10000, [] { if (auto* w = QApplication::activeModalWidget()) w->close(); });

    bool was_modal = false;
    QTimer::singleShot(0, [&] {
        auto* d = open_child<DraftDialog>(root.get());
        ASSERT_TRUE(d);
        // Copied out because the dialog is finished by the time new_draft() returns.
        was_modal = d->isModal();
        EXPECT_EQ(d->windowTitle(), qs(t("dlg_new_title")));
        d->payee_box()->setCurrentIndex(0);
        d->drawer_box()->setCurrentIndex(0);
        d->entry("amount")->setText("250");
        d->entry("due_date")->setText("01/03/2024");
        d->save();
    });
    app->new_draft();
    // The list is filled after the command returns; without this wait, select_id(1) could look in
    // a list that does not hold the draft yet.
    ui().wait_for_list();
    EXPECT_TRUE(was_modal);
    ASSERT_EQ(draft_count(), 1u);
    ASSERT_TRUE(ui().drafts()->select_id(1));

    QTimer::singleShot(0, [&] {
        auto* d = open_child<DraftDialog>(root.get());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), qs(t("dlg_edit_title")));
        EXPECT_EQ(d->entry("amount")->text(), "250.0");
        d->entry("amount")->setText("300");
        d->save();
    });
    app->edit_draft();
    ui().wait_for_list();
    EXPECT_EQ(stored(1)["amount"], "300.0");
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(ui().drafts()->selected_id(), 1) << "the list was reloaded, the edited draft still selected";

    // A register closed from the dialog reloads the list too.
    ui().status()->setText("something else");
    QTimer::singleShot(0, [&] {
        auto* d = open_child<DraftDialog>(root.get());
        ASSERT_TRUE(d);
        // Two waits, one inside the other: the outer timer runs within the new dialog, and this
        // one within the register that the dialog opens next.
        QTimer::singleShot(0, [d] {
            if (auto* m = open_child<PayeeManager>(d))
                m->close();
        });
        d->_edit_payee_from_draft();
        // Nothing was entered, so the dialog closes without the discard question and writes no
        // draft.
        d->close();
    });
    app->new_draft();
    ui().wait_for_list();
    // The total has replaced the text set above, which happens only if the list was loaded again.
    // It is still 1, as no draft was added.
    EXPECT_EQ(ui().status()->text(), qs(t("status_total", {{"n", std::int64_t{1}}})));

    // Edit without a selected draft only warns.
    ui().drafts()->clearSelection();
    app->edit_draft();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].title, qs(t("warn_no_selection")));
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_edit")));
}

TEST_F(DraftDialogTest, PreviewShowsTheFormWithoutChecksOrWriting)
{
    add_payee("P");
    auto d = open();
    d->payee_box()->setCurrentIndex(0);
    d->entry("amount")->setText("abc");
    QPushButton* preview = nullptr;
    // The dialog offers no accessor for this button, so it is found by its label in the current
    // language.
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == qs(t("btn_preview")))
            preview = b;
    ASSERT_TRUE(preview);

    QWidget* shown_over = nullptr;
    // click() blocks while the preview is open, so this closes it from within. The test against
    // `d` keeps it from closing the draft dialog itself.
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != d.get()) {
            shown_over = w->parentWidget();
            w->close();
        }
    });
    preview->click();
    // Stays null if no modal window came up, so this also proves that the preview opened, and over
    // this dialog.
    EXPECT_EQ(shown_over, d.get());
    // "abc" is no amount and the drawer is missing, yet nothing is warned about: the checks belong
    // to save(), not to the preview.
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->entry("amount")->text(), "abc");
    EXPECT_EQ(draft_count(), 0u);
}

}  // namespace
}  // namespace bank_draft
