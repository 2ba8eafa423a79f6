#pragma once

#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "support/app_start.h"
#include "support/fake_dialogs.h"
#include "support/window_parts.h"
#include "support/temp_app_dir.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace bank_draft::testing {

// A fresh application directory, answered message boxes and a real main
// window controller for the registers and the draft dialog to work against.
class RecordsWidgetTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        fake = install_fake_dialogs();
        root = std::make_unique<MainWindow>();
        app = start_app(root.get());
    }
    void TearDown() override
    {
        app.reset();
        root.reset();
        set_dialogs(nullptr);
        AppDirTest::TearDown();
    }
    // Windows closed with WA_DeleteOnClose are gone after this.
    static void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The open (visible) window of type T owned by `owner`, or none; closed
    // ones may linger until their deferred deletion.
    template <class T>
    static T* open_child(QObject* owner)
    {
        for (T* w : owner->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    WindowParts ui() const { return WindowParts(root.get()); }

    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<MainWindow> root;
    std::unique_ptr<BankDraftApp> app;
};

}  // namespace bank_draft::testing
