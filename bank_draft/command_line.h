#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// The command line, read once at start.
struct CommandLine {
    // What the process does: the interactive run, the form registration run,
    // a text on the terminal (help, version), or a refusal of the arguments.
    enum class Course { run, add_format, help, version, usage_error };
    Course course = Course::run;
    bool debug = false;                   // "-debug" or "--debug"
    std::optional<std::string> data_dir;  // "--data-dir DIR" or "--data-dir=DIR"
    // "--register URL": this run works on the register of that server
    // database, whatever the settings name.
    std::optional<std::string> register_url;
    // "--move-register-to URL": the register file is copied into that empty
    // server database, which then becomes the register.
    std::optional<std::string> move_to;
    std::string error;                    // usage_error: what is wrong, for the user
};

// Reads the arguments after the program's name, in order: --help and
// --version end the reading, and so does the first argument that is wrong
// (an unknown option, a value missing or empty, any argument that is not an
// option). Qt's own options (-platform NAME, -style NAME, ...) are let through
// for QApplication. --add-format wins over the interactive run wherever it
// stands. A register's URL must be a postgresql:// URI without a password;
// --register and --move-register-to exclude each other.
CommandLine parse_command_line(const std::vector<std::string>& args);

// What --help prints, in the catalogue's language.
std::string help_text();
// What --version prints.
std::string version_text();
// What a refused command line prints on the error stream.
std::string usage_error_text(const CommandLine& line);

// The exit status of a command line refused as wrong, as the GNU and POSIX
// tools use it.
inline constexpr int USAGE_ERROR_STATUS = 2;

// For the courses that only print (help, version, usage_error): the text, the
// stream (false: standard output, true: standard error) and the exit status.
struct TerminalAnswer {
    std::string text;
    bool to_error_stream = false;
    int status = 0;
};
std::optional<TerminalAnswer> terminal_answer(const CommandLine& line);

}  // namespace bank_draft
