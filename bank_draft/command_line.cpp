/*
 * Turns the program's arguments into a CommandLine and words the answers of the runs that only
 * print. parse_command_line walks the arguments once; its helpers recognise an option, take its
 * value and check a register's URL, and the first fault ends the walk with a usage_error.
 * terminal_answer then maps the resulting course to a text, a stream and an exit status. Error
 * texts are translated while parsing, so the language has to be set before parse_command_line is
 * called, not just before printing.
 */
#include "command_line.h"

#include "app_paths.h"
#include "data_dir.h"
#include "register_url.h"
#include "translations.h"

#include <algorithm>
#include <iterator>

namespace bank_draft {
namespace {

// Options QApplication reads and removes itself; spelled with one dash or
// two, and "-option=value" for those that take a value.
constexpr const char* QT_OPTIONS_WITH_VALUE[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "title",         "name"};
constexpr const char* QT_FLAGS[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The name of a Qt option without its dashes and value, or nothing.
std::string qt_option_name(const std::string& arg)
{
    // A lone "-" has no name; it matches neither list and ends up refused as an unknown option.
    if (arg.size() < 2 || arg[0] != '-')
        return {};
    // "--style=fusion" and "-style" both give "style"; without a '=' find returns npos and the
    // whole name is kept.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    name = name.substr(0, name.find('='));
    return name;
}

bool listed(const std::string& name, const auto& list)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* n) { return name == n; });
}

// Works on its own copy of the line, so what was read before the fault, such as debug, stays in
// the result.
CommandLine refused(CommandLine line, std::string error)
{
    line.course = CommandLine::Course::usage_error;
    line.error = std::move(error);
    return line;
}

// "--name VALUE" or "--name=VALUE" at args[i]; i is moved past a separate
// value. Nothing when args[i] is another option.
struct OptionValue {
    // Separates "not this option" from "this option, but nothing follows it", which the caller
    // reports as a missing value.
    bool matched = false;
    std::optional<std::string> value;  // none: the value is missing
};

OptionValue option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name)
{
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 == args.size())
            return {true, std::nullopt};
        // The next argument is taken whatever it looks like: "--register --debug" yields the value
        // "--debug", which url_problem then judges.
        return {true, args[++i]};
    }
    // The '=' is part of the comparison, so a longer option with the same beginning does not
    // match. "--register=" gives an empty string, reported as empty and not as missing.
    if (a.rfind(name + "=", 0) == 0)
        return {true, a.substr(name.size() + 1)};
    return {};
}

// What is wrong with a register's URL given to `option`, or nothing. The
// URL itself is never repeated: it may hold the password.
std::optional<std::string> url_problem(const std::string& option, const std::string& url)
{
    if (url.empty())
        return t("cli_empty_value", {{"option", option}});
    if (!is_register_url(url))
        return t("cli_not_register_url", {{"option", option}});
    if (url_holds_password(url))
        return t("cli_url_password", {{"option", option}});
    return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args)
{
    CommandLine line;
    bool add_format = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Bound before i moves, so it still names the option after a branch has stepped onto its
        // value.
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Later arguments stay unread: "--help --bogus" prints the help, while "--bogus
            // --help" is refused.
            line.course = CommandLine::Course::help;
            return line;
        }
        if (a == "--version") {
            line.course = CommandLine::Course::version;
            return line;
        }
        if (a == "--add-format") {
            add_format = true;
        } else if (a == "-debug" || a == "--debug") {
            line.debug = true;
        } else if (a == "--data-dir" || a.rfind("--data-dir=", 0) == 0) {
            std::string dir;
            if (a == "--data-dir") {
                if (i + 1 == args.size())
                    return refused(line, t("cli_missing_value", {{"option", "--data-dir"}}));
                dir = args[++i];
            } else {
                dir = a.substr(std::string("--data-dir=").size());
            }
            if (dir.empty())
                return refused(line, t("cli_empty_value", {{"option", "--data-dir"}}));
            // A repeated option replaces the earlier value, here as for the two register options.
            line.data_dir = dir;
        } else if (OptionValue v = option_value(args, i, "--register"); v.matched) {
            if (!v.value)
                return refused(line, t("cli_missing_value", {{"option", "--register"}}));
            if (const auto problem = url_problem("--register", *v.value))
                return refused(line, *problem);
            line.register_url = *v.value;
        } else if (OptionValue m = option_value(args, i, "--move-register-to"); m.matched) {
            if (!m.value)
                return refused(line, t("cli_missing_value", {{"option", "--move-register-to"}}));
            if (const auto problem = url_problem("--move-register-to", *m.value))
                return refused(line, *problem);
            line.move_to = *m.value;
        } else if (const std::string qt = qt_option_name(a); listed(qt, QT_FLAGS)) {
            // QApplication's: left to it.
        } else if (listed(qt, QT_OPTIONS_WITH_VALUE)) {
            // Only the value's presence is checked. Stepping over it keeps "fusion" in "-style
            // fusion" from being refused as an unexpected argument.
            if (a.find('=') == std::string::npos) {
                if (i + 1 == args.size())
                    return refused(line, t("cli_missing_value", {{"option", a}}));
                ++i;
            }
        } else if (!a.empty() && a[0] == '-') {
            return refused(line, t("cli_unknown_option", {{"option", a}}));
        } else {
            return refused(line, t("cli_unexpected_argument", {{"argument", a}}));
        }
    }
    // Moving names the server the register goes to; a register already
    // named on a server has no file to move.
    if (line.register_url && line.move_to)
        return refused(line, t("cli_register_and_move"));
    // Set only once the whole line has been accepted; until then course is still run.
    if (add_format)
        line.course = CommandLine::Course::add_format;
    return line;
}

std::string help_text()
{
#ifdef _WIN32
    // Shown as it stands, not expanded; its last part has to agree with USER_FOLDER_NAME in
    // data_dir.cpp.
    const char* user_folder = "%APPDATA%\\Velmora";
#else
    const char* user_folder = "$XDG_DATA_HOME/velmora (~/.local/share/velmora)";
#endif
    return t("cli_help", {{"variable", DATA_DIR_VARIABLE}, {"user_folder", user_folder}}) + "\n\n" +
           t("cli_help_register") + "\n";
}

std::string version_text()
{
    return t("cli_version", {{"version", APP_VERSION}, {"n", std::int64_t{BUILD_NO}}}) + "\n";
}

std::string usage_error_text(const CommandLine& line)
{
    return "velmora: " + line.error + "\n" + t("cli_try_help") + "\n";
}

std::optional<TerminalAnswer> terminal_answer(const CommandLine& line)
{
    switch (line.course) {
        case CommandLine::Course::help:
            return TerminalAnswer{help_text(), false, 0};
        case CommandLine::Course::version:
            return TerminalAnswer{version_text(), false, 0};
        case CommandLine::Course::usage_error:
            return TerminalAnswer{usage_error_text(line), true, USAGE_ERROR_STATUS};
        default:
            // For run and add_format: nothing to print, so the caller goes on with the start.
            return std::nullopt;
    }
}

}  // namespace bank_draft
