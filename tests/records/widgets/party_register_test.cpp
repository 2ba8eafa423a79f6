/*
 * Tests the payee and drawer registers and their entry dialogs inside one process, with message
 * boxes replaced by a fake that records them and supplies the answers. A test opens a manager
 * under the fixture's root window, starts a command on it, finds the dialog as a child of the
 * manager, fills its entries and saves. Results are checked in the manager's table, in the store
 * and in the list of recorded messages. Rows are listed newest first, and many row numbers below
 * rest on that order. Where no answer has been queued, the fake answers a question with Yes.
 */
#include "app_paths.h"
#include "records/party_store.h"
#include "records/widgets/party_dialog.h"
#include "records/widgets/party_manager.h"
#include "records_fixture.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::RecordsWidgetTest;

// Twenty digits, the length that a drawer's account may have without a question being asked.
const std::string PARTY_ACC20 = "12345678901234567890";

// Values must follow the column order of the drawers register: the account sits at index 5 and the
// currency at index 6, which is how the tests read them back from list_parties().
std::vector<std::string> drawer_values(const std::string& name, const std::string& account)
{
    return {name, "Rue 1", "Sfax", "BIAT", "Av. Habib", account, "TND"};
}

// Adds short helpers for reaching a manager's dialog, selection and cells; the root window, the
// fake dialogs and the main window come from the base fixture.
class RegisterTest : public RecordsWidgetTest {
protected:
    template <class Dialog>
    static Dialog* open_dialog(PartyManager* m) { return open_child<Dialog>(m); }
    static void select_row(PartyManager* m, int row) { m->table()->selectRow(row); }
    // Fields start at column 1, so a field's column is its index plus one: the drawer's account,
    // index 5, is in column 6. The item must exist, as it is dereferenced unchecked.
    static QString cell(PartyManager* m, int row, int col) { return m->table()->item(row, col)->text(); }
};

// Follows a new payee from the empty dialog to the table, including the trimming of outer spaces
// and the updated total.
TEST_F(RegisterTest, NewPayeeIsListedFirstAndCounted)
{
    insert_party(DB_PATH, PAYEES, {"Old", "Tunis"});
    auto* m = new PayeeManager(root.get());
    EXPECT_EQ(m->windowTitle(), qs(t("payee_title")));
    EXPECT_EQ(m->status_line()->text(), qs(t("payee_status_total", {{"n", std::int64_t{1}}})));

    m->new_row();
    auto* d = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), qs(t("payee_new_title")));
    EXPECT_TRUE(d->entry("payee_name")->text().isEmpty());
    // The spaces at both ends must be gone from the saved name, while the one between the words
    // stays.
    d->entry("payee_name")->setText("  Société Nouvelle ");
    d->entry("address")->setText(" Sfax ");
    d->save();
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_FALSE(d->isVisible());

    // The manager refills its table on a save without being told to by the test.
    ASSERT_EQ(m->table()->rowCount(), 2);
    EXPECT_EQ(cell(m, 0, 1), "Société Nouvelle");
    EXPECT_EQ(cell(m, 0, 2), "Sfax");
    EXPECT_EQ(cell(m, 1, 1), "Old");
    EXPECT_EQ(m->status_line()->text(), qs(t("payee_status_total", {{"n", std::int64_t{2}}})));
    EXPECT_EQ(m->get_selected_id(), std::nullopt);  // refilling clears the selection
    m->close();
}

// Edits the newer of two payees, so that a mix-up of row number and id would show.
TEST_F(RegisterTest, EditChangesTheSelectedRow)
{
    insert_party(DB_PATH, PAYEES, {"First", ""});
    std::int64_t second = insert_party(DB_PATH, PAYEES, {"Second", "Old street"});
    auto* m = new PayeeManager(root.get());
    // "Second" was inserted last and is therefore at row 0.
    select_row(m, 0);
    EXPECT_EQ(m->get_selected_id(), second);

    m->edit_row();
    auto* d = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), qs(t("payee_edit_title")));
    EXPECT_EQ(d->entry("address")->text(), "Old street");
    d->entry("payee_name")->setText("Renamed");
    d->save();
    // The address was not touched in the dialog and must be written back unchanged.
    EXPECT_EQ(read_party(DB_PATH, PAYEES, second), (std::vector<std::string>{"Renamed", "Old street"}));
    EXPECT_EQ(cell(m, 0, 1), "Renamed");
    ASSERT_EQ(m->table()->rowCount(), 2);
    m->close();
}

TEST_F(RegisterTest, DoubleClickEditsTheRowUnderIt)
{
    insert_party(DB_PATH, PAYEES, {"Only", "Here"});
    auto* m = new PayeeManager(root.get());
    // The window is shown first so that the table is laid out and the cell has a real position to
    // click.
    m->show();
    QWidget* vp = m->table()->viewport();
    QPoint at = m->table()->visualRect(m->table()->model()->index(0, 1)).center();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
    // Lets the event loop run briefly, so that a dialog opened in answer to the double click is
    // there to be found.
    QTest::qWait(20);
    auto* d = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->entry("payee_name")->text(), "Only");
    d->reject();
    m->close();
}

// Sends the keys to the table, the widget that has the focus, and checks that the register reacts:
// Return, Ctrl+N, Delete and Escape in turn. Dialogs are rejected between steps so that the next
// lookup finds the new one.
TEST_F(RegisterTest, TheKeysOfTheMainWindowWorkInTheRegister)
{
    insert_party(DB_PATH, PAYEES, {"Only", "Here"});
    // Escape may destroy the window, and the QPointer then reads null instead of dangling.
    QPointer<PayeeManager> m = new PayeeManager(root.get());
    m->show();
    m->activateWindow();
    QApplication::processEvents();
    m->table()->setFocus();
    select_row(m, 0);

    QTest::keyClick(m->table(), Qt::Key_Return);
    auto* edit = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(edit) << "Return edits the selected row";
    EXPECT_EQ(edit->windowTitle(), qs(t("payee_edit_title")));
    edit->reject();

    QTest::keyClick(m->table(), Qt::Key_N, Qt::ControlModifier);
    auto* created = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(created) << "Ctrl+N opens a new one";
    EXPECT_EQ(created->windowTitle(), qs(t("payee_new_title")));
    created->reject();

    // The answer is No, so the payee is kept and the question remains the sole message.
    fake->yes_no_answers = {false};
    QTest::keyClick(m->table(), Qt::Key_Delete);
    ASSERT_EQ(fake->shown.size(), 1u) << "Delete asks";
    EXPECT_EQ(fake->shown[0].kind, "question");

    QTest::keyClick(m->table(), Qt::Key_Escape);
    QApplication::processEvents();
    // Either outcome counts as closed: the object is already deleted, or it is still there but
    // hidden.
    EXPECT_TRUE(!m || !m->isVisible()) << "Escape closes it";
}

// Types and presses Return through key events, so the save comes from the dialog's own key
// handling and not from a call to save().
TEST_F(RegisterTest, ReturnInAnEntrySaves)
{
    auto* m = new PayeeManager(root.get());
    m->new_row();
    auto* d = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(d);
    d->activateWindow();
    d->entry("payee_name")->setFocus();
    QTest::keyClicks(d->entry("payee_name"), QStringLiteral("Typed"));
    QTest::keyClick(d->entry("payee_name"), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(m->table()->rowCount(), 1);
    EXPECT_EQ(cell(m, 0, 1), "Typed");
    m->close();
}

// Checks the order of the checks: a blank name stops the save with a warning before the account is
// looked at, and in neither refusal is a drawer stored.
TEST_F(RegisterTest, BlankNameIsRefusedAndTheEntriesStay)
{
    auto* m = new DrawerManager(root.get());
    m->new_row();
    auto* d = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(d);
    // A name of spaces counts as blank, since it is trimmed before the check.
    d->entry("drawer_name")->setText("   ");
    d->entry("address")->setText("Rue 9");
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, qs(t("validation_title")));
    EXPECT_EQ(fake->shown[0].text, qs(t("validation_drawer_name")));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->entry("address")->text(), "Rue 9");

    // The name comes first; then an account that is not 20 digits is asked about.
    d->entry("drawer_name")->setText("Sotumag");
    // A leading space and 19 digits: the space is dropped, and the 19 that remain are one short,
    // so the question names the trimmed number.
    d->entry("account_number")->setText(qs(" " + PARTY_ACC20.substr(1)));
    fake->yes_no_answers = {false};
    d->save();
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "question");
    EXPECT_EQ(fake->shown[1].text, qs(t("drawer_confirm_account", {{"account", PARTY_ACC20.substr(1)}})));
    EXPECT_TRUE(d->isVisible());
    // One warning and one No later, the register is still empty.
    EXPECT_TRUE(list_parties(DB_PATH, DRAWERS).empty());
    m->close();
}

// The default currency is an initial text, not a fallback: clearing it has to be respected on
// saving.
TEST_F(RegisterTest, NewDrawerStartsWithTndAndAnEmptiedCurrencyStaysEmpty)
{
    auto* m = new DrawerManager(root.get());
    m->new_row();
    auto* d = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), qs(t("drawer_new_title")));
    // Goes through the register's own field list, so an entry added there is checked for an empty
    // start as well.
    for (const auto& f : DRAWERS.fields)
        EXPECT_EQ(d->entry(f.column)->text(), f.column == "currency" ? "TND" : "") << f.column;

    d->entry("drawer_name")->setText("Sotumag");
    d->entry("account_number")->setText(qs("08 017 0012345678901-23"));  // 20 digits in groups
    d->entry("currency")->clear();
    d->save();
    EXPECT_TRUE(fake->shown.empty());
    auto rows = list_parties(DB_PATH, DRAWERS);
    ASSERT_EQ(rows.size(), 1u);
    // The spaces and the dash are removed on saving. With 20 digits left, no question is asked, as
    // the empty message list above shows.
    EXPECT_EQ(rows[0].values[5], "08017001234567890123");
    EXPECT_EQ(rows[0].values[6], "");
    EXPECT_EQ(m->status_line()->text(), qs(t("drawer_status_total", {{"n", std::int64_t{1}}})));
    m->close();
}

// Covers typing, pasting and replacing text in the account entry. An edit that would pass twenty
// counted characters leaves the text as it was and gives one warning, and the running total of
// warnings shows which edits were refused.
TEST_F(RegisterTest, AccountEntryRefusesAnyEditPastTwentyCharactersAndSaysSo)
{
    auto* m = new DrawerManager(root.get());
    m->new_row();
    auto* d = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(d);
    QLineEdit* acc = d->entry("account_number");
    const QString too_long =
        qs(t("validation_too_long", {{"field", t("drawer_hdr_account")}, {"n", std::int64_t{20}}}));
    // The refusals said so far, once each refused edit is done with.
    auto refusals = [&] {
        // The warning may come after the edit itself, so pending events are run before counting.
        QApplication::processEvents();
        int n = 0;
        for (const auto& box : fake->shown)
            n += box.kind == "warning" && box.text == too_long;
        return n;
    };

    QTest::keyClicks(acc, "123456789012345678901");  // the 21st keystroke is refused
    // The first twenty keystrokes stay; the refused one removes nothing.
    EXPECT_EQ(acc->text(), "12345678901234567890");
    EXPECT_EQ(refusals(), 1);

    // Spaces and dashes do not count: the grouped form of 20 digits goes in whole.
    acc->clear();
    // 23 characters in all, but three are spaces, so 20 count and nothing is refused.
    QTest::keyClicks(acc, "08 017 0012345678901 23");
    EXPECT_EQ(acc->text(), "08 017 0012345678901 23");
    acc->clear();
    QApplication::clipboard()->setText("08-017-0012345678901-23");
    acc->paste();
    EXPECT_EQ(acc->text(), "08-017-0012345678901-23");
    // Still the one refusal from the 21st keystroke, so neither grouped form raised a new one.
    EXPECT_EQ(refusals(), 1);

    // 18 characters leave room for two more: "abc" would make 21 and is refused, "ab" makes 20 and
    // goes in.
    acc->setText("123456789012345678");
    // Puts the cursor at the end without selecting, so the paste adds to the text rather than
    // replacing part of it.
    acc->end(false);
    QApplication::clipboard()->setText("abc");
    acc->paste();  // 21 characters: refused as a whole, not cut to fit
    EXPECT_EQ(acc->text(), "123456789012345678");
    EXPECT_EQ(refusals(), 2);
    QApplication::clipboard()->setText("ab");
    acc->paste();
    EXPECT_EQ(acc->text(), "123456789012345678ab");
    EXPECT_EQ(refusals(), 2);

    // Characters are counted as a user sees them, not as UTF-16 units.
    acc->clear();
    // This character takes two UTF-16 units, so twenty of them have a QString length of 40 and yet
    // fit the limit of 20.
    QString emoji = QString::fromUcs4(U"\U0001F4B0");
    QApplication::clipboard()->setText(emoji.repeated(20));
    acc->paste();
    EXPECT_EQ(acc->text(), emoji.repeated(20));
    // The entry is full by the user's count, so even one plain letter is refused.
    QTest::keyClicks(acc, "x");
    EXPECT_EQ(acc->text(), emoji.repeated(20));
    EXPECT_EQ(refusals(), 3);
    m->close();
}

// Goes through No, then Yes, then a later edit of the same drawer, to show when the question about
// the account comes up.
TEST_F(RegisterTest, AccountThatIsNotTwentyDigitsIsSavedOnlyAfterAYes)
{
    auto* m = new DrawerManager(root.get());
    m->new_row();
    auto* d = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(d);
    d->entry("drawer_name")->setText("Sotumag");
    d->entry("account_number")->setText("0801 7001");
    fake->yes_no_answers = {false};
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    // The question shows the account as it would be stored, without the space that stays in the
    // entry.
    EXPECT_EQ(fake->shown[0].text, qs(t("drawer_confirm_account", {{"account", "08017001"}})));
    EXPECT_TRUE(d->isVisible()) << "No keeps the dialog and its entries";
    EXPECT_EQ(d->entry("account_number")->text(), "0801 7001");
    EXPECT_TRUE(list_parties(DB_PATH, DRAWERS).empty());

    // The single queued No has been used up, so the fake falls back to Yes.
    d->save();  // Yes
    EXPECT_FALSE(d->isVisible());
    auto rows = list_parties(DB_PATH, DRAWERS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values[5], "08017001");

    // Editing another field of that drawer does not ask again about its account.
    fake->shown.clear();
    select_row(m, 0);
    m->edit_row();
    auto* e = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(e);
    e->entry("address")->setText("Rue 2");
    e->save();
    // The account is still 8 digits long but unchanged since it was loaded, so it is not
    // questioned again.
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(list_parties(DB_PATH, DRAWERS)[0].values[1], "Rue 2");
    m->close();
}

// The comparison ignores outer spaces but not case. The cases share one store and build on each
// other, so their order decides the expected row counts.
TEST_F(RegisterTest, ASecondRowOfExactlyTheSameNameAsksFirst)
{
    insert_party(DB_PATH, PAYEES, {"Ali", ""});
    insert_party(DB_PATH, DRAWERS, drawer_values("Sotumag", PARTY_ACC20));
    struct Case {
        const char* what;
        bool drawers;
        const char* name;
        bool answer;
        bool asked;
        // Payees start at 1: No leaves 1, Yes makes 2, and "ALI" makes 3 without a question.
        // Drawers start at 1 of their own and end at 2.
        std::size_t rows_after;
    };
    const Case cases[] = {
        {"payee, No", false, " Ali ", false, true, 1},
        {"payee, Yes", false, "Ali", true, true, 2},
        {"payee, other case is another name", false, "ALI", true, false, 3},
        {"drawer, No", true, "Sotumag", false, true, 1},
        {"drawer, Yes", true, "Sotumag", true, true, 2},
    };
    for (const auto& c : cases) {
        fake->shown.clear();
        PartyManager* m = c.drawers ? static_cast<PartyManager*>(new DrawerManager(root.get()))
                                    : static_cast<PartyManager*>(new PayeeManager(root.get()));
        m->new_row();
        auto* d = open_child<PartyDialog>(m);
        ASSERT_TRUE(d) << c.what;
        d->entry(c.drawers ? "drawer_name" : "payee_name")->setText(c.name);
        // A full account of twenty digits keeps the account question out of the way, so the name
        // question is the one message expected.
        if (c.drawers)
            d->entry("account_number")->setText(qs(PARTY_ACC20));
        fake->yes_no_answers = {c.answer};
        d->save();
        ASSERT_EQ(fake->shown.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(fake->shown[0].kind, "question");
            // The name in the question is the trimmed one: " Ali " is asked about as "Ali".
            EXPECT_EQ(fake->shown[0].text, qs(t(c.drawers ? "drawer_confirm_same_name" : "payee_confirm_same_name",
                                                {{"name", c.drawers ? "Sotumag" : "Ali"}})));
        }
        // The dialog stays open just where the answer is No. In the "ALI" case the Yes goes
        // unused, and the dialog closes because the save went straight through.
        EXPECT_EQ(d->isVisible(), !c.answer) << c.what;
        EXPECT_EQ(list_parties(DB_PATH, c.drawers ? DRAWERS : PAYEES).size(), c.rows_after) << c.what;
        m->close();
        // Managers of every round share the same root, so the closed one is destroyed before the
        // next is built.
        flush_deletes();
    }
}

// An account longer than the limit may already be in the store. It must be shown whole, and the
// limit applies to the result of an edit, not to what was loaded.
TEST_F(RegisterTest, StoredLongAccountIsShownWholeUntilOneEditShortensIt)
{
    std::int64_t id = insert_party(DB_PATH, DRAWERS, drawer_values("Old", PARTY_ACC20));
    {
        Connection conn(DB_PATH);
        // Written with SQL directly, since the entry would not take 24 characters.
        conn.execute("UPDATE drawers SET account_number = ? WHERE id = ?", {std::string(PARTY_ACC20 + "XYZW"), id});
    }
    auto* m = new DrawerManager(root.get());
    EXPECT_EQ(cell(m, 0, 6), qs(PARTY_ACC20 + "XYZW"));  // shown as stored, not spaced
    select_row(m, 0);
    m->edit_row();
    auto* d = open_dialog<DrawerDialog>(m);
    ASSERT_TRUE(d);
    QLineEdit* acc = d->entry("account_number");
    EXPECT_EQ(acc->text(), qs(PARTY_ACC20 + "XYZW"));

    acc->end(false);
    // Backspace shortens 24 to 23, which is still above 20, so the text stays whole. To get under
    // the limit, one edit has to remove enough at once.
    QTest::keyClick(acc, Qt::Key_Backspace);  // still 23 afterwards: refused
    EXPECT_EQ(acc->text(), qs(PARTY_ACC20 + "XYZW"));
    QApplication::processEvents();
    ASSERT_EQ(fake->shown.size(), 1u) << "the refusal is told";
    EXPECT_EQ(fake->shown[0].kind, "warning");
    acc->selectAll();
    // Typing over the selection is a single edit from 24 characters to 1, and so it is accepted.
    QTest::keyClicks(acc, "9");
    EXPECT_EQ(acc->text(), "9");
    m->close();
}

// One register command to run with no row selected; what also names the test case.
struct NoSelectionCase {
    const char* what;
    bool drawers;
    // A pointer to a PartyManager method, so that the same test body can run edit_row or
    // delete_row on either register.
    void (PartyManager::*command)();
};

// Joins the register fixture with a parameter, so that each case starts from a fresh fixture.
class NoSelection : public RegisterTest, public ::testing::WithParamInterface<NoSelectionCase> {};

// One row is present but not selected, so the warning is about the selection and not about an
// empty register.
TEST_P(NoSelection, WarnsAndDoesNothingElse)
{
    const auto& c = GetParam();
    insert_party(DB_PATH, PAYEES, {"P", ""});
    insert_party(DB_PATH, DRAWERS, drawer_values("D", PARTY_ACC20));
    PartyManager* m = c.drawers ? static_cast<PartyManager*>(new DrawerManager(root.get()))
                                : static_cast<PartyManager*>(new PayeeManager(root.get()));
    (m->*c.command)();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, qs(t("warn_no_selection")));
    EXPECT_EQ(fake->shown[0].text, qs(t(c.drawers ? "drawer_warn_select" : "payee_warn_select")));
    // Edit must not have opened a dialog, and the next check shows that delete removed nothing.
    EXPECT_EQ(open_child<PartyDialog>(m), nullptr);
    EXPECT_EQ(m->table()->rowCount(), 1);
    m->close();
}

// The generator turns what into the test name, so these texts may hold letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, NoSelection,
                         ::testing::Values(NoSelectionCase{"edit_payee", false, &PartyManager::edit_row},
                                           NoSelectionCase{"delete_payee", false, &PartyManager::delete_row},
                                           NoSelectionCase{"edit_drawer", true, &PartyManager::edit_row},
                                           NoSelectionCase{"delete_drawer", true, &PartyManager::delete_row}),
                         [](const auto& info) { return std::string(info.param.what); });

// A deletion asks first, and the refusal comes after the Yes. The test checks both messages, then
// a No, then a deletion that works, and last the same refusal for a drawer.
TEST_F(RegisterTest, DeletingAReferencedPayeeIsRefusedSayingWhy)
{
    std::int64_t used = insert_party(DB_PATH, PAYEES, {"Used", ""});
    insert_party(DB_PATH, PAYEES, {"Unused", ""});
    std::int64_t d = insert_party(DB_PATH, DRAWERS, drawer_values("D", PARTY_ACC20));
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id) VALUES ('BD-1', ?, ?), ('BD-2', ?, ?)",
                     {used, d, used, d});
    }
    auto* m = new PayeeManager(root.get());
    const QString confirm = qs(t("payee_confirm_delete"));

    // "Used" was inserted before "Unused" and so stands at row 1.
    select_row(m, 1);  // "Used"
    m->delete_row();
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_EQ(fake->shown[0].title, qs(t("confirm_title")));
    EXPECT_EQ(fake->shown[0].text, confirm);
    EXPECT_EQ(fake->shown[1].kind, "error");
    EXPECT_EQ(fake->shown[1].title, qs(t("err_title")));
    EXPECT_EQ(fake->shown[1].text, qs(t("payee_delete_refused", {{"n", std::int64_t{2}}})));
    EXPECT_NE(fake->shown[1].text, confirm) << "says why, not the question again";
    ASSERT_EQ(m->table()->rowCount(), 2);
    // After the refusal no row is selected, which is why the test selects again before the next
    // command.
    EXPECT_EQ(m->get_selected_id(), std::nullopt);

    // Answering No keeps the row; Yes on an unused payee removes it.
    select_row(m, 0);
    fake->yes_no_answers = {false};
    m->delete_row();
    EXPECT_EQ(m->table()->rowCount(), 2);
    // Selects again after the No, so that the deletion below has a row to work on.
    select_row(m, 0);
    m->delete_row();
    ASSERT_EQ(m->table()->rowCount(), 1);
    EXPECT_EQ(cell(m, 0, 1), "Used");
    // Two messages from the refused deletion, then one question each for the No and the Yes: 2 + 1
    // + 1 = 4.
    EXPECT_EQ(fake->shown.size(), 4u);
    EXPECT_EQ(m->status_line()->text(), qs(t("payee_status_total", {{"n", std::int64_t{1}}})));
    m->close();

    // The drawer's refusal likewise.
    fake->shown.clear();
    auto* dm = new DrawerManager(root.get());
    select_row(dm, 0);
    dm->delete_row();
    // Both drafts name this drawer too, so the refusal again follows the question and counts 2.
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].text, qs(t("drawer_delete_refused", {{"n", std::int64_t{2}}})));
    EXPECT_EQ(dm->table()->rowCount(), 1);
    dm->close();
}

// The register is opened through the main window here, since it is the main window's draft list
// that must be reloaded on closing.
TEST_F(RegisterTest, ClosingTheRegisterReloadsTheDraftListAndDestroysIt)
{
    // A marker text: the total can appear in its place only if the list was loaded again.
    ui().status()->setText("something else");
    app->open_payee_manager();
    QPointer<PartyManager> m = open_child<PayeeManager>(root.get());
    ASSERT_TRUE(m);
    m->close();
    // Carries out the pending deletion, so the null check below does not depend on when the event
    // loop runs.
    flush_deletes();
    EXPECT_TRUE(m.isNull());
    ui().wait_for_list();
    // The draft table is empty in this test, hence a total of 0.
    EXPECT_EQ(ui().status()->text(), qs(t("status_total", {{"n", std::int64_t{0}}})));
}

// A failure in the store must come out as an error message and leave the clerk's entries in place,
// just as a refused check does.
TEST_F(RegisterTest, FailedWriteKeepsTheDialogOpenWithItsEntries)
{
    auto* m = new PayeeManager(root.get());
    m->new_row();
    auto* d = open_dialog<PayeeDialog>(m);
    ASSERT_TRUE(d);
    d->entry("payee_name")->setText("Ali");
    {
        Connection conn(DB_PATH);
        // Dropped after the dialog is open and filled, so the failure falls on the save and not on
        // building the register.
        conn.execute("DROP TABLE payees");  // any statement failure after the checks
    }
    d->save();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    // The wording comes from the failed statement, so the test asks just that there is some.
    EXPECT_FALSE(fake->shown[0].text.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->entry("payee_name")->text(), "Ali");
    m->close();
}

// The open calls return while the register is still showing, so the test can inspect it on the
// very next line. The window is nevertheless modal to the whole application.
TEST_F(RegisterTest, RegistersFromTheMenuAreModalButNotWaitedFor)
{
    app->open_payee_manager();  // returns at once
    auto* payees = open_child<PayeeManager>(root.get());
    ASSERT_TRUE(payees);
    EXPECT_EQ(payees->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(payees->isWindow());
    // Closed first, so that the drawer register is not opened under another modal window.
    payees->close();

    app->open_drawer_manager();
    auto* drawers = open_child<DrawerManager>(root.get());
    ASSERT_TRUE(drawers);
    EXPECT_EQ(drawers->windowTitle(), qs(t("drawer_title")));
    drawers->close();
}

}  // namespace
}  // namespace bank_draft
