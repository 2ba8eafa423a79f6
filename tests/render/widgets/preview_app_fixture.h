/*
 * Builds a whole running application for the preview tests and takes it down again. SetUp
 * redirects the temporary folder, installs the fake dialogs, fills the database and writes the
 * scan before it creates the window and starts the app, so the data is in place by the time the
 * app runs. The accessors then look into the live window, and TearDown removes the app and window
 * before it restores the environment.
 */
#pragma once

#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "render/test_images.h"
#include "render/widgets/preview_canvas.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/app_start.h"
#include "support/fake_dialogs.h"
#include "support/window_parts.h"
#include "support/temp_app_dir.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace bank_draft::testing {

// The real main window over a fresh application directory holding two
// drafts and a scan of the blank form, with answered dialogs and a private
// temporary folder.
class PreviewAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An optional lets TearDown tell a variable that was not set, which it must unset again,
        // from one that was set to an empty string.
        if (const char* old = std::getenv("TMPDIR"))
            old_tmpdir_ = old;
        tmp_ = dir.file("tmp");
        std::filesystem::create_directory(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
        fake = install_fake_dialogs();
        init_db(DB_PATH);
        {
            Connection conn(DB_PATH);
            // The drafts below refer to payee 1 and drawer 1, the ids these first rows get in a
            // new database.
            conn.execute("INSERT INTO payees (payee_name, address) VALUES ('Societe Alpha', 'Tunis')");
            conn.execute("INSERT INTO drawers (drawer_name, address, location, bank_name, bank_address, "
                         "account_number, currency) VALUES ('Beta SARL', 'Sfax', 'Sfax', 'Banque du Sud', "
                         "'Avenue Bourguiba', '12345678901234567890', '')");
            conn.execute("INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, status) "
                         "VALUES ('BD-1', '15/01/2024', 1, 1, 1234.5, '15/04/2024', 'Active')");
            // Must be read before the next insert, which replaces the last id.
            first_id = conn.last_insert_id();
            conn.execute("INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, status) "
                         "VALUES ('BD-2', '16/01/2024', 1, 1, 0, '16/04/2024', 'Active')");
            second_id = conn.last_insert_id();
        }
        // The scan is one flat colour, 255, 240, 200, so a test can tell bare paper from drawn
        // text by pixel colour.
        write_image(dir.file("form_scan.png"), ImageKind::png, 350, 230, 255, 240, 200);
        root = std::make_unique<MainWindow>();
        app = start_app(root.get());
        root->resize(1200, 900);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The app was started with a bare pointer to the window, so it has to go first.
        app.reset();
        root.reset();
        set_dialogs(nullptr);
        if (old_tmpdir_)
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Files, not folders, anywhere in the temporary folder.
    int temp_files() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_))
            n += e.is_regular_file();
        return n;
    }

    PreviewCanvas& canvas() { return *ui().preview()->canvas(); }
    QString status() const { return ui().status() ? ui().status()->text() : QString(); }

    // The one image on the pane's canvas, or null.
    const PreviewCanvas::Item* image_item()
    {
        // Tests call this again after a step that may redraw the canvas, rather than keep the
        // pointer.
        for (const auto& item : canvas().items())
            if (!item.image.isNull())
                return &item;
        return nullptr;
    }
    // Returns the first item without an image, or null; here a null image is what marks an item as
    // text.
    const PreviewCanvas::Item* text_item()
    {
        for (const auto& item : canvas().items())
            if (item.image.isNull())
                return &item;
        return nullptr;
    }

    // Declared ahead of the window and the app, so the directory outlives both.
    TempAppDir dir;
    WindowParts ui() const { return WindowParts(root.get()); }

    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<MainWindow> root;
    std::unique_ptr<BankDraftApp> app;
    std::int64_t first_id = 0;
    std::int64_t second_id = 0;

private:
    std::string tmp_;
    std::optional<std::string> old_tmpdir_;
};

}  // namespace bank_draft::testing
