// A second process for the kill tests: runs one real write of the program in
// the application directory it is given and stops in the middle of it,
// printing "paused", until the test kills it. Prints "done" when the write
// ended before the stop point.
//
//   kill_probe draft APP_DIR N    saves a new draft; stops at the Nth write
//                                 SQLite makes to the database or its journal
//   kill_probe settings APP_DIR   writes the settings; stops halfway through
//   kill_probe csv APP_DIR        exports the register (the test kills it
//                                 while the file is being written)
//   kill_probe restore APP_DIR SOURCE N   restores the register from SOURCE;
//                                 stops at the Nth write SQLite makes
//   kill_probe backup APP_DIR TARGET N    backs the register up to TARGET;
//                                 stops at the Nth write SQLite makes
//   kill_probe writer APP_DIR     saves pairs of a payee and a draft, each
//                                 pair in one transaction, until killed;
//                                 prints "committed I" or "failed I" for each,
//                                 and pauses 20 ms between them
#include "app_paths.h"
#include "records/draft_store.h"
#include "reports/csv_export.h"
#include "settings.h"
#include "store/database.h"
#include "store/register_backup.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include <unistd.h>

namespace {

using namespace bank_draft;

[[noreturn]] void stop_here()
{
    std::printf("paused\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

// A VFS that forwards everything to the real one and stops at the Nth write.
int writes_left = 0;
sqlite3_vfs* real_vfs = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // allocated right after this struct
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shim_close(sqlite3_file* f) { return real_of(f)->pMethods ? real_of(f)->pMethods->xClose(real_of(f)) : SQLITE_OK; }
int shim_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    return real_of(f)->pMethods->xRead(real_of(f), buf, n, off);
}
int shim_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    if (--writes_left == 0)
        stop_here();
    return real_of(f)->pMethods->xWrite(real_of(f), buf, n, off);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) { return real_of(f)->pMethods->xTruncate(real_of(f), size); }
int shim_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int shim_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int shim_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int shim_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int shim_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int shim_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int shim_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

// Version 1: no shared memory and no memory mapping, as the rollback journal needs none.
const sqlite3_io_methods shim_methods = {1,          shim_close,  shim_read,   shim_write,    shim_truncate,
                                         shim_sync,  shim_size,   shim_lock,   shim_unlock,   shim_reserved,
                                         shim_control, shim_sector, shim_device, nullptr, nullptr,
                                         nullptr,    nullptr,     nullptr,     nullptr};

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->real->pMethods = nullptr;
    int rc = real_vfs->xOpen(real_vfs, name, shim->real, flags, out_flags);
    f->pMethods = rc == SQLITE_OK ? &shim_methods : nullptr;
    return rc;
}

void install_pausing_vfs(int nth_write)
{
    writes_left = nth_write;
    real_vfs = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs shim = *real_vfs;
    shim.zName = "kill_probe";
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_vfs->szOsFile;
    shim.xOpen = shim_open;
    sqlite3_vfs_register(&shim, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kill_probe draft|settings|csv|restore|backup|writer APP_DIR [FILE] [N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    init_paths(argv[2]);
    reset_settings();
    if (mode == "draft" && argc == 4) {
        install_pausing_vfs(std::atoi(argv[3]));
        CheckedDraft d;
        d.payee_id = 1;
        d.drawer_id = 1;
        d.amount = 1234.5;
        d.date = "15/01/2024";
        d.due_date = "15/04/2024";
        d.invoice_number = "F-77";
        d.purpose = std::string(3000, 'p');  // spans pages
        d.status = "Active";
        insert_draft(DB_PATH, d);
    } else if (mode == "settings") {
        apply_language("en");
        PRINT_OFFSET_X_MM = 7.5;
        set_config_write_step([](std::ostream& out, std::string_view data) {
            out << data.substr(0, data.size() / 2);
            out.flush();
            stop_here();
        });
        save_config(LANG);
    } else if (mode == "csv") {
        export_drafts_csv(DB_PATH, path_in(APP_DIR, EXPORT_FILE_NAME));
    } else if ((mode == "restore" || mode == "backup") && argc == 5) {
        install_pausing_vfs(std::atoi(argv[4]));
        try {
            if (mode == "restore")
                restore_register_from(DB_PATH, argv[3]);
            else
                back_up_register_to(DB_PATH, argv[3]);
        } catch (const std::exception& e) {
            std::printf("failed %s\n", e.what());
            return 1;
        }
    } else if (mode == "writer") {
        for (int i = 1;; ++i) {
            const std::string name = "W" + std::to_string(i);
            bool committed = false;
            try {
                Connection conn(DB_PATH);
                Transaction tx(conn);
                conn.execute("INSERT INTO payees (payee_name) VALUES (?)", {name});
                conn.execute("INSERT INTO drafts (serial, payee_id, purpose) VALUES (?, ?, ?)",
                             {name, conn.last_insert_id(), name + std::string(3000, '.')});
                tx.commit();
                committed = true;
            } catch (const std::exception&) {
            }
            std::printf("%s %d\n", committed ? "committed" : "failed", i);
            std::fflush(stdout);
            // A clerk's pace, not a flood: a writer that never lets go of
            // the file would starve every other connection's wait.
            usleep(20000);
        }
    } else {
        return 2;
    }
    std::printf("done\n");
    return 0;
}
