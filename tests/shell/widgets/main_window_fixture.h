#pragma once

#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "printing/widgets/print_command.h"
#include "settings.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/app_start.h"
#include "support/fake_dialogs.h"
#include "support/window_parts.h"
#include "support/temp_app_dir.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bank_draft::testing {

// A fresh application directory, answered dialogs, and a main window that a
// test starts (and restarts, as a new process would) when it is ready.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { fake = install_fake_dialogs(); }
    void TearDown() override
    {
        stop();
        set_dialogs(nullptr);
        DEBUG_MODE = false;
    }

    // Returns once the draft list has its rows, or at once when
    // `wait_for_list` is false, before any event has run.
    void start(bool wait_for_list = true)
    {
        window = std::make_unique<MainWindow>();
        app = start_app(window.get(), wait_for_list);
    }
    void stop()
    {
        app.reset();
        window.reset();
    }
    // A new process: the settings globals back at their initial values.
    void restart()
    {
        stop();
        init_paths(dir.path());
        reset_settings();
        start();
    }

    bool config_exists() const { return std::filesystem::exists(CONFIG_PATH); }
    nlohmann::json config() const { return nlohmann::json::parse(dir.read("bank_draft_config.json")); }

    // Inserts a draft with its own payee and drawer; returns its id.
    static std::int64_t add_draft(const std::string& serial, const std::string& payee, double amount)
    {
        init_db(DB_PATH);
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES (?)", {payee});
        const std::int64_t payee_id = conn.last_insert_id();
        conn.execute("INSERT INTO drawers (drawer_name, bank_name) VALUES ('Drawer', 'Bank')");
        const std::int64_t drawer_id = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, status) "
            "VALUES (?, '01/01/2025', ?, ?, ?, '01/03/2025', 'Active')",
            {serial, payee_id, drawer_id, amount});
        return conn.last_insert_id();
    }

    // A menu caption as it reads: without its key and mnemonic marker.
    static QString caption_of(const QString& text)
    {
        const QString caption = text.section(QLatin1Char('\t'), 0, 0);
        QString out;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
                ++i;
            out += caption[i];
        }
        return out;
    }
    // The menu entry whose caption is the text of `key`.
    static QAction* menu_entry(QMenu* menu, const char* key)
    {
        const QString caption = qs(t(key));
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && caption_of(a->text()) == caption)
                return a;
        return nullptr;
    }

    // Pending events, a draft list's rows on their way, and a print on its
    // way to its end: its outcome is shown once its worker is done.
    static void process_events()
    {
        QCoreApplication::processEvents();
        // Found first: waiting runs the event loop, which may delete windows.
        std::vector<QPointer<DraftsTab>> lists;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (DraftsTab* list : top->findChildren<DraftsTab*>())
                lists.emplace_back(list);
        for (const QPointer<DraftsTab>& list : lists)
            if (list)
                WindowParts::wait_for_list(list);
        for (QWidget* top : QApplication::topLevelWidgets())
            for (PrintCommand* print : top->findChildren<PrintCommand*>())
                while (print->busy()) {
                    QThread::msleep(1);
                    QCoreApplication::processEvents();
                }
    }

    TempAppDir dir;
    WindowParts ui() const { return WindowParts(window.get()); }

    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<BankDraftApp> app;
};

}  // namespace bank_draft::testing
