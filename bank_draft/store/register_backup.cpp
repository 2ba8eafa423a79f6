#include "register_backup.h"

#include "app_paths.h"
#include "clock.h"
#include "errors.h"
#include "schema.h"
#include "shared_reader.h"
#include "translations.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// Opens without creating: a register to read must already exist.
Db open_db(const std::string& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw Error(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

// The first column of every row of `sql`, with one bound text.
std::vector<std::string> column_texts(sqlite3* db, const char* sql, const char* param = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw Error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (param)
        sqlite3_bind_text(raw, 1, param, -1, SQLITE_TRANSIENT);
    std::vector<std::string> texts;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(raw, 0);
        texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE)
        throw Error(sqlite3_errmsg(db));
    return texts;
}

// Page by page from one consistent state of `from`. A writer committing at
// that moment makes a step busy; the step is tried again, as a statement
// would wait for the lock.
void copy_database(const std::string& from, const std::string& to)
{
    Db src = open_db(from, SQLITE_OPEN_READONLY);
    Db dst = open_db(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!backup)
        throw Error(sqlite3_errmsg(dst.get()));
    int rc;
    int waited_ms = 0;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited_ms >= 5000)
            break;
        sqlite3_sleep(50);
        waited_ms += 50;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Error(sqlite3_errstr(rc));
}

// The tables and columns every register has; an earlier version lacked the
// last three of drafts, which bring_up_to_date adds.
const std::vector<std::pair<const char*, std::vector<const char*>>>& register_columns()
{
    static const std::vector<std::pair<const char*, std::vector<const char*>>> columns = {
        {"payees", {"id", "payee_name", "address"}},
        {"drawers",
         {"id", "drawer_name", "address", "location", "bank_name", "bank_address", "account_number", "currency"}},
        {"drafts",
         {"id", "serial", "date", "payee_id", "drawer_id", "amount", "due_date", "purpose", "status", "created_at",
          "updated_at"}},
    };
    return columns;
}
constexpr const char* kLaterDraftColumns[] = {"invoice_date", "invoice_number", "observation"};

// Throws an Error with the reason when the file at `path` is damaged or is
// not a register (with the later draft columns when `current` is true).
void check_register(const std::string& path, bool current)
{
    Db db = open_db(path, SQLITE_OPEN_READONLY);
    const auto integrity = column_texts(db.get(), "PRAGMA integrity_check");
    if (integrity.size() != 1 || integrity.front() != "ok")
        throw Error(integrity.empty() ? std::string("integrity check failed") : integrity.front());
    for (const auto& [table, needed] : register_columns()) {
        const auto names = column_texts(db.get(), "SELECT name FROM pragma_table_info(?)", table);
        const std::set<std::string> have(names.begin(), names.end());
        std::vector<const char*> wanted = needed;
        if (current && std::string(table) == "drafts")
            wanted.insert(wanted.end(), std::begin(kLaterDraftColumns), std::end(kLaterDraftColumns));
        for (const char* column : wanted)
            if (!have.count(column))
                throw Error(std::string("no column ") + table + "." + column);
    }
}

// Removes a file of ours on every path out of a step that may fail.
class Staged {
public:
    explicit Staged(std::string path) : path_(std::move(path)) { remove(); }
    ~Staged() { remove(); }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;
    const std::string& path() const { return path_; }
    // Renames the file over `target`; it is then no longer ours to remove.
    void move_to(const std::string& target)
    {
        fs::rename(fs_path(path_), fs_path(target));
        path_.clear();
    }

private:
    void remove()
    {
        std::error_code ec;
        if (!path_.empty())
            fs::remove(fs_path(path_), ec);
    }
    std::string path_;
};

}  // namespace

std::string default_backup_name() { return "bank_drafts_" + now_text("%Y-%m-%d") + ".db"; }

void back_up_register_to(const std::string& target)
{
    try {
        Staged copy(target + ".part");
        copy_database(DB_PATH, copy.path());
        check_register(copy.path(), true);
        copy.move_to(target);
    } catch (const std::exception& e) {
        throw Error(t("err_backup_failed", {{"path", target}, {"reason", std::string(e.what())}}));
    }
}

std::string restore_register_from(const std::string& source)
{
    Staged incoming(DB_PATH + ".restoring");
    try {
        copy_database(source, incoming.path());
        check_register(incoming.path(), false);
        bring_up_to_date(incoming.path(), false);
        check_register(incoming.path(), true);
    } catch (const std::exception& e) {
        throw Error(t("err_restore_refused", {{"path", source}, {"reason", std::string(e.what())}}));
    }
    const std::string kept = DB_PATH + now_text(".backup_%Y%m%d%H%M%S");
    try {
        // Opening the current file rolls back a journal a crash may have
        // left, so the copy and the file replaced are the settled database.
        Db current = open_db(DB_PATH, SQLITE_OPEN_READWRITE);
        column_texts(current.get(), "SELECT count(*) FROM sqlite_master");
        current.reset();
        // Never over an older copy: that would lose the register it kept.
        fs::copy_file(fs_path(DB_PATH), fs_path(kept), fs::copy_options::none);
        close_shared_reader();  // a file held open cannot be replaced everywhere
        incoming.move_to(DB_PATH);
    } catch (const std::exception& e) {
        throw Error(t("err_restore_failed", {{"reason", std::string(e.what())}}));
    }
    return kept;
}

}  // namespace bank_draft
