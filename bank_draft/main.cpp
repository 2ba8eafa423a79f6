#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "single_instance.h"

#include <QApplication>

#include <string>
#include <vector>

// TODO(foundation): the full start-up course.
int main(int argc, char** argv)
{
    using namespace bank_draft;
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    init_paths(executable_dir());
    DEBUG_MODE = debug_switch_present(args);
    auto guard = acquire_instance_guard();
    MainWindow window;
    BankDraftApp controller(&window);
    return app.exec();
}
