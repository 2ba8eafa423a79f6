/*
 * Gives each test its own directory under the system's temporary one, and points the program's
 * paths and settings there before anything else runs. The fixture holds it as a member, so it
 * exists before SetUp creates the database and is removed after TearDown.
 */
#include "support/temp_app_dir.h"

#include "app_paths.h"
#include "clock.h"
#include "settings.h"
#include "store/schema.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

namespace bank_draft::testing {

TempAppDir::TempAppDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name only after this call.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    init_paths(path_);
    reset_settings();
}

TempAppDir::~TempAppDir()
{
    std::error_code ec;
    // A test may have made the directory read-only, which would block removal. The error_code
    // forms keep the destructor from throwing on file system errors.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempAppDir::file(const std::string& name) const { return path_in(path_, name); }

void TempAppDir::write(const std::string& name, const std::string& content) const
{
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

std::string TempAppDir::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void AppDirTest::SetUp() { init_db(DB_PATH); }

void AppDirTest::TearDown() { set_clock(nullptr); }

}  // namespace bank_draft::testing
