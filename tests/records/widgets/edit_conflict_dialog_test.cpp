// The draft and payee dialogs when someone else saved or deleted the row
// they opened: the save is refused, and what the clerk typed stays.
#include "app_paths.h"
#include "records/draft_store.h"
#include "records/party_store.h"
#include "records/widgets/draft_dialog.h"
#include "records/widgets/party_dialog.h"
#include "render/widgets/composer.h"
#include "settings.h"
#include "support/fake_dialogs.h"
#include "support/register_stores.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// Stores one payee, one drawer and one draft afresh for each test, then lets a test open a dialog
// and change the same row behind it. The outcome is read from three places: the messages caught by
// the fake dialogs, the entries still in the dialog, and the row in the store.
class EditConflictDialog : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        apply_language("en");
        fake = testing::install_fake_dialogs();
        payee = insert_party(DB_PATH, PAYEES, {"Ali", "Tunis"});
        drawer = insert_party(DB_PATH, DRAWERS,
                              {"Sotumag", "Rue 1", "Sfax", "BIAT", "Av. Habib", "12345678901234567890", "TND"});
        DraftForm f;
        f.date = "15/01/2024";
        f.due_date = "15/04/2024";
        f.amount = "100";
        f.purpose = "Goods";
        f.status = "Active";
        // saved_elsewhere() starts from this copy, so the other clerk's save differs from the
        // stored draft in its purpose alone.
        stored_form = f;
        draft = insert_draft(DB_PATH, checked(f));
    }
    void TearDown() override
    {
        // Takes the fake out again before the base fixture is torn down.
        set_dialogs(nullptr);
        StoreTest::TearDown();
    }

    // std::get throws if check_draft returns something other than a CheckedDraft, so a form that
    // does not pass ends the test at once.
    CheckedDraft checked(const DraftForm& f) const { return std::get<CheckedDraft>(check_draft(payee, drawer, f)); }

    // Another clerk's save of the draft, from a reading of their own.
    void saved_elsewhere(const std::string& purpose)
    {
        // The version is read just before the update, so this save is itself up to date. A dialog
        // opened earlier still holds the older version, which is what makes its own save conflict.
        auto theirs = read_draft_for_edit(DB_PATH, draft);
        DraftForm f = stored_form;
        f.purpose = purpose;
        update_draft(DB_PATH, draft, checked(f), &theirs->version);
    }

    static void type_into(QLineEdit* edit, const QString& text)
    {
        // With the old text selected, the first keystroke replaces it. An empty text would send no
        // key and leave the entry as it was.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static void click_save(QWidget* dialog)
    {
        // The button is found by its translated label, so the language must not change between
        // building the dialog and calling this.
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == qs(t("btn_save"))) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no Save button";
    }

    // Dereferences the result without a check, so the draft must still exist.
    std::string stored_purpose() const { return read_draft_for_edit(DB_PATH, draft)->form.purpose; }

    std::shared_ptr<testing::FakeDialogs> fake;
    // A fixture member so that it outlives the draft dialogs, which are locals of the tests.
    Composer composer{[] { return LayoutInUse{}; }};
    std::int64_t payee = 0, drawer = 0, draft = 0;
    DraftForm stored_form;
};
INSTANTIATE_TEST_SUITE_P(Stores, EditConflictDialog, testing::both_stores(), testing::store_name);

// A file has one clerk: nobody saves or deletes under an open dialog.
class ServerEditConflictDialog : public EditConflictDialog {};
// Runs on the server store alone, since these tests need a second writer while the dialog is open.
INSTANTIATE_TEST_SUITE_P(Server, ServerEditConflictDialog, ::testing::Values(testing::StoreKind::server),
                         testing::store_name);

// The dialog reads the draft first, the other save comes second, and the clerk's save last. On a
// server this goes through three saves: refused and entries kept, refused and their version
// loaded, then accepted.
TEST_P(EditConflictDialog, ARefusedDraftSaveKeepsTheEntriesAndOffersTheSavedVersion)
{
    DraftDialog dialog(nullptr, composer, qs(t("dlg_edit_title")), draft);
    dialog.show();
    saved_elsewhere("Theirs");
    type_into(dialog.entry("amount"), "250");
    type_into(dialog.entry("purpose"), "Mine");
    type_into(dialog.entry("observation"), "Call first");

    if (!on_server()) {
        // One clerk at a time on a file: the save lands as it always did.
        click_save(&dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The file store does not refuse the older reading, so "Mine" replaces "Theirs".
        EXPECT_EQ(stored_purpose(), "Mine");
        return;
    }

    fake->yes_no_answers = {false};  // keep my entries
    click_save(&dialog);
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "question");
    EXPECT_EQ(fake->shown.back().title, qs(t("edit_conflict_title")));
    EXPECT_TRUE(fake->shown.back().text.startsWith(qs(t("draft_conflict_changed")))) << ss(fake->shown.back().text);
    EXPECT_TRUE(dialog.isVisible());
    // Being visible is not enough: the result must not say Accepted either, or a caller would take
    // the draft as saved.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.entry("amount")->text(), "250");
    EXPECT_EQ(dialog.entry("purpose")->text(), "Mine");
    EXPECT_EQ(dialog.entry("observation")->text(), "Call first");
    // The refused save must leave the other clerk's purpose in the store.
    EXPECT_EQ(stored_purpose(), "Theirs");
    dialog.grab().save("/tmp/edit_conflict_draft_dialog.png");

    // Saving again without loading is refused again: nothing slips through.
    fake->yes_no_answers = {true};  // now load their version
    click_save(&dialog);
    EXPECT_EQ(stored_purpose(), "Theirs");
    EXPECT_EQ(dialog.entry("purpose")->text(), "Theirs");
    // The amount was entered as "100" but comes back from the store as "100.0"; the typed "250" is
    // gone.
    EXPECT_EQ(dialog.entry("amount")->text(), "100.0");
    EXPECT_EQ(dialog.entry("observation")->text(), "");
    // The loaded version becomes the new baseline, so the dialog does not count it as an unsaved
    // edit.
    EXPECT_FALSE(dialog.has_changes());

    // Redone over their version, the save lands.
    type_into(dialog.entry("observation"), "Call first");
    // This save goes through because loading also brought the dialog up to the stored version.
    click_save(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    auto now = read_draft_for_edit(DB_PATH, draft);
    // Both clerks' work survives: their purpose, and the observation typed over it.
    EXPECT_EQ(now->form.purpose, "Theirs");
    EXPECT_EQ(now->form.observation, "Call first");
}

// With the row gone there is no saved version to offer, so the dialog warns instead of asking.
TEST_P(ServerEditConflictDialog, ADraftDeletedWhileOpenIsToldAndNotWrittenAgain)
{
    DraftDialog dialog(nullptr, composer, qs(t("dlg_edit_title")), draft);
    dialog.show();
    ASSERT_EQ(remove_draft(DB_PATH, draft), 1);
    type_into(dialog.entry("purpose"), "Mine");
    click_save(&dialog);
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "warning");
    EXPECT_EQ(fake->shown.back().text, qs(t("draft_conflict_deleted")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.entry("purpose")->text(), "Mine");
    // A count of zero shows that the save did not insert the draft anew.
    EXPECT_EQ(count_drafts(DB_PATH), 0);
}

// Runs the same conflict on the payee dialog in two forms: a change is put as a question, a
// deletion as a warning. In both, the first save must leave the dialog open with its entries.
TEST_P(ServerEditConflictDialog, APayeeSavedOrDeletedElsewhereKeepsTheEntries)
{
    struct Case {
        const char* what;
        bool deleted;
        const char* kind;
        const char* key;
    };
    const Case cases[] = {
        {"saved elsewhere", false, "question", "payee_conflict_changed"},
        {"deleted elsewhere", true, "warning", "payee_conflict_deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t id = insert_party(DB_PATH, PAYEES, {"Sami", "Sfax"});
        // A QPointer turns null if the dialog is destroyed, so the checks after a save can tell a
        // closed and deleted dialog from an open one.
        QPointer<PayeeDialog> dialog = new PayeeDialog(nullptr, qs(t("payee_edit_title")), id);
        dialog->show();
        if (c.deleted) {
            delete_party(DB_PATH, PAYEES, id);
        } else {
            auto theirs = read_party_for_edit(DB_PATH, PAYEES, id);
            update_party(DB_PATH, PAYEES, id, {"Sami SA", "Sfax"}, &theirs->version);
        }
        type_into(dialog->entry("address"), "Gabes");
        fake->yes_no_answers = {false};
        click_save(dialog.data());
        ASSERT_TRUE(dialog) << "the dialog closed";
        ASSERT_FALSE(fake->shown.empty());
        EXPECT_EQ(fake->shown.back().kind, c.kind);
        EXPECT_TRUE(fake->shown.back().text.startsWith(qs(t(c.key)))) << ss(fake->shown.back().text);
        EXPECT_TRUE(dialog->isVisible());
        // Still the name read on opening, not "Sami SA", so the conflict did not load their
        // version unasked.
        EXPECT_EQ(dialog->entry("payee_name")->text(), "Sami");
        EXPECT_EQ(dialog->entry("address")->text(), "Gabes");
        if (c.deleted) {
            EXPECT_EQ(read_party(DB_PATH, PAYEES, id), std::nullopt);
        } else {
            EXPECT_EQ(read_party(DB_PATH, PAYEES, id), (std::vector<std::string>{"Sami SA", "Sfax"}));
            // Loaded again and redone, the save lands.
            fake->yes_no_answers = {true};
            // Answering Yes loads their version and saves nothing; the next click is the one that
            // writes.
            click_save(dialog.data());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->entry("payee_name")->text(), "Sami SA");
            // Loading put the stored address "Sfax" back, so the new one has to be typed again.
            type_into(dialog->entry("address"), "Gabes");
            click_save(dialog.data());
            EXPECT_EQ(read_party(DB_PATH, PAYEES, id), (std::vector<std::string>{"Sami SA", "Gabes"}));
        }
        // If the dialog has already destroyed itself the pointer is null, and deleting null does
        // nothing.
        delete dialog.data();
    }
}

}  // namespace
}  // namespace bank_draft
