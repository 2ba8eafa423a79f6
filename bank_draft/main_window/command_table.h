#pragma once

#include <Qt>

#include <array>
#include <optional>
#include <span>

namespace bank_draft {

// The user's commands of the main window.
enum class Command {
    New,
    Edit,
    Delete,
    ManagePayees,
    ManageDrawers,
    EditLayout,
    Print,
    PrintHistory,
    AllPrintHistory,
    ExportCsv,
    ExportSpreadsheet,
    CalibrationPage,
    Calibrate,
    BackUp,
    Restore,
    MoveRegister,
    Exit,
    Preview,
    Refresh,
    LoadLayout,
    HelpContents,
    About,
};

// One command as the menus, the toolbar and the keyboard reach it. The keys
// name catalogue texts; a menu entry and a button take their key as object
// name.
struct CommandAction {
    Command command;
    const char* menu_key;           // the menu entry's text, or none
    const char* button_key;         // the toolbar button's text, or none
    const char* tip_key;            // the button's tooltip, followed by the key
    Qt::Key key = Qt::Key_unknown;  // the bound key, or none
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Every command once.
std::span<const CommandAction> command_actions();
const CommandAction& command_action(Command command);

// A place in a menu or the toolbar; none draws a separator.
using CommandSlot = std::optional<Command>;
inline constexpr CommandSlot kSeparator = std::nullopt;

inline constexpr std::array<CommandSlot, 22> kFileMenu = {
    Command::New,
    Command::Edit,
    Command::Delete,
    kSeparator,
    Command::ManagePayees,
    Command::ManageDrawers,
    Command::EditLayout,
    kSeparator,
    Command::Print,
    Command::PrintHistory,
    Command::AllPrintHistory,
    Command::ExportCsv,
    Command::ExportSpreadsheet,
    kSeparator,
    Command::CalibrationPage,
    Command::Calibrate,
    kSeparator,
    Command::BackUp,
    Command::Restore,
    Command::MoveRegister,
    kSeparator,
    Command::Exit,
};
inline constexpr std::array<CommandSlot, 2> kHelpMenu = {Command::HelpContents, Command::About};
inline constexpr std::array<CommandSlot, 10> kToolbar = {
    Command::New,     Command::Edit, Command::Delete,  kSeparator,          Command::Print,
    Command::Preview, kSeparator,    Command::Refresh, Command::LoadLayout, Command::EditLayout,
};

}  // namespace bank_draft
