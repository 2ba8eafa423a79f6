#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// The environment variable naming the data folder when --data-dir does not.
inline constexpr const char* DATA_DIR_VARIABLE = "VELMORA_DATA_DIR";

// Where the data folder came from, for the About box and the tests.
enum class DataDirSource { option, variable, program, user };

// What decides the folder the program keeps its files in (register, settings,
// layout, scan, dated copies, exports, backups).
struct DataDirInputs {
    std::string program_dir;              // the executable's folder
    bool program_dir_writable = false;    // this user may create files there
    bool installed = false;               // a system install: its shipped files live apart from it
    std::optional<std::string> option;    // --data-dir
    std::optional<std::string> variable;  // DATA_DIR_VARIABLE, when set and not empty
    std::string user_data_home;           // $XDG_DATA_HOME or ~/.local/share; %APPDATA%; empty if unknown
};

struct DataDirChoice {
    std::string dir;
    DataDirSource source;
};

// --data-dir, else the variable, else the program's own folder where it is
// writable and not a system install (a build, an unpacked or portable copy),
// else the program's folder in the user's data location. Throws Error when
// none of these is available (no writable program folder and no user data
// location). Relative folders are left relative: the caller makes them
// absolute.
DataDirChoice choose_data_dir(const DataDirInputs& in);

// The folder of the files shipped with the program (help pages, icon, sample
// layout and scan): beside the executable in a build or a portable copy, the
// share/velmora folder beside its bin/ folder in a system install.
std::string shipped_files_dir(const std::string& program_dir);

// Makes the data folder ready for a start: created when missing (only the
// user may enter it), and on a first start (no register there yet) given the
// sample layout and scan from `shipped_dir`, each only where the folder has
// no file of that name: a user's layout is never overwritten. When the
// register is on a server (`register_in_folder` false) the folder never holds
// it, and a first start is one without a settings file. Throws Error naming
// the folder when it cannot be created or is not a folder.
void prepare_data_dir(const std::string& data_dir, const std::string& shipped_dir, bool register_in_folder = true);

}  // namespace bank_draft
