/*
 * Holds one fixed table that gives each command its text keys and its keyboard key, so that a
 * command is described in one place. command_actions hands out the whole table and command_action
 * finds the row of a single command, as the toolbar does for captions and tooltips.
 */
#include "command_table.h"

#include <stdexcept>

namespace bank_draft {
namespace {

using enum Command;

// A nullptr marks a text the command does not have; Preview, for one, has a button but no menu
// text. Rows that stop early leave the key fields at their defaults. A new command needs a row
// here and a case in BankDraftApp::_do.
constexpr CommandAction kActions[] = {
    {New, "menu_new", "btn_new", "menu_new", Qt::Key_N, Qt::ControlModifier},
    {Edit, "menu_edit", "btn_edit", "menu_edit", Qt::Key_E, Qt::ControlModifier},
    {Delete, "menu_delete", "btn_delete", "menu_delete", Qt::Key_Delete, Qt::NoModifier},
    {ManagePayees, "menu_manage_payees", nullptr, nullptr},
    {ManageDrawers, "menu_manage_drawers", nullptr, nullptr},
    {EditLayout, "menu_edit_layout", "btn_edit_layout", "tip_edit_layout"},
    {Print, "menu_print", "btn_print", "menu_print", Qt::Key_P, Qt::ControlModifier},
    {PrintHistory, "history_menu_draft", nullptr, nullptr, Qt::Key_H, Qt::ControlModifier},
    {AllPrintHistory, "history_menu_all", nullptr, nullptr},
    {ExportCsv, "menu_export", nullptr, nullptr},
    {ExportSpreadsheet, "menu_export_xlsx", nullptr, nullptr},
    {CalibrationPage, "menu_calibration_page", nullptr, nullptr},
    {Calibrate, "menu_calibrate", nullptr, nullptr},
    {BackUp, "menu_backup", nullptr, nullptr},
    {Restore, "menu_restore", nullptr, nullptr},
    {MoveRegister, "menu_move_register", nullptr, nullptr},
    {Exit, "menu_exit", nullptr, nullptr},
    {Preview, nullptr, "btn_preview", "tip_preview"},
    {Refresh, nullptr, "btn_refresh", "tip_refresh"},
    {LoadLayout, nullptr, "btn_load_layout", "tip_load_layout"},
    {HelpContents, "menu_help_contents", nullptr, nullptr},
    {About, "menu_about", nullptr, nullptr},
};

}  // namespace

// The span points into a constant with static lifetime, so it may be kept.
std::span<const CommandAction> command_actions() { return kActions; }

const CommandAction& command_action(Command command)
{
    // The first match wins, so a second row for the same command would not be found here.
    for (const CommandAction& action : kActions)
        if (action.command == command)
            return action;
    // Reached only when a command has no row. For a toolbar command that happens while the window
    // is being built.
    throw std::logic_error("a command without its action");
}

}  // namespace bank_draft
