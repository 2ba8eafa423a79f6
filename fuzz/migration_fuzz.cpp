// Opening or migrating a damaged or crafted database: either it fails with
// DbError and leaves the user's file as it was, with nothing beside it, or it
// succeeds and the file is a register of the program's own shape: sound,
// with the register's tables, no trigger or view, in rollback-journal mode.
#include "app_paths.h"
#include "errors.h"
#include "fuzz_support.h"
#include "store/register_file.h"
#include "store/schema.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace bank_draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    fuzz::reset_app_dir();
    for (const auto& e : fs::directory_iterator(APP_DIR))
        fs::remove_all(e.path());
    const std::string bytes = fuzz::text_of(data, size);
    {
        std::ofstream out(DB_PATH, std::ios::binary);
        out << bytes;
    }
    try {
        init_db(DB_PATH);
    } catch (const DbError&) {
        std::ifstream in(DB_PATH, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fuzz::check(after == bytes, "a failed start leaves the database file as it was");
        // SQLite's own shared-memory index and an empty log may stay.
        for (const auto& e : fs::directory_iterator(APP_DIR)) {
            const std::string name = e.path().string();
            fuzz::check(name == DB_PATH || name == DB_PATH + "-shm" || (name == DB_PATH + "-wal" && e.file_size() == 0),
                        "a failed start leaves nothing beside the database file");
        }
        return 0;
    }
    RegisterFile db = open_register_file(DB_PATH, true);
    check_integrity(db.get(), false);
    check_tables(db.get(), false);
    fuzz::check(triggers_and_views(db.get()).empty(), "a started register holds no trigger or view");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode", -1, &st, nullptr);
    const bool wal = sqlite3_step(st) == SQLITE_ROW &&
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "wal";
    sqlite3_finalize(st);
    fuzz::check(!wal, "a started register keeps its changes in the file itself");
    return 0;
}
