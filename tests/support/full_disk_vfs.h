/*
 * Puts a thin layer between SQLite and its default file system, registered as the new default.
 * Opening a file through it also opens the real file and decides once, by path, whether its writes
 * fail; other operations are passed on to the real file. The path text and the real file system
 * are static, because SQLite calls back through plain function pointers, so only one FullDisk may
 * live at a time.
 */
#pragma once

// A full disk for SQLite, in this process only: while a FullDisk lives, every
// write SQLite makes to a file whose path contains the given text fails as a
// write to a full disk does. The other files are written as usual.
#include <sqlite3.h>

#include <string>

namespace bank_draft::testing {

class FullDisk {
public:
    explicit FullDisk(std::string path_part)
    {
        part() = std::move(path_part);
        // Looked up before the shim is registered; afterwards the default would be the shim itself
        // and opening a file would call itself without end.
        real() = sqlite3_vfs_find(nullptr);
        // SQLite keeps the pointer rather than a copy, so the struct must have static storage.
        static sqlite3_vfs shim;
        shim = *real();
        shim.zName = "full_disk";
        // SQLite allocates this many bytes per open file, enough for our struct and the real
        // file's behind it.
        shim.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
        shim.xOpen = open;
        // The 1 makes it the default, so connections opened from now on use it without naming it.
        sqlite3_vfs_register(&shim, 1);
        shim_ = &shim;
    }
    ~FullDisk()
    {
        sqlite3_vfs_unregister(shim_);
        // Registering again restores the real file system as the default.
        sqlite3_vfs_register(real(), 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct File {
        // Must stay first: SQLite sees only this part, and the callbacks cast its address back to
        // File.
        sqlite3_file base;
        sqlite3_file* real;  // allocated right after this struct
        bool full;
    };
    static std::string& part()
    {
        static std::string p;
        return p;
    }
    static sqlite3_vfs*& real()
    {
        static sqlite3_vfs* r = nullptr;
        return r;
    }
    static sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int close(sqlite3_file* f)
    {
        return real_of(f)->pMethods ? real_of(f)->pMethods->xClose(real_of(f)) : SQLITE_OK;
    }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
    {
        return real_of(f)->pMethods->xRead(real_of(f), buf, n, off);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
    {
        // Only writes are refused; truncating, syncing and locking still work, so a rollback can
        // shorten or close the file.
        if (reinterpret_cast<File*>(f)->full)
            return SQLITE_FULL;
        return real_of(f)->pMethods->xWrite(real_of(f), buf, n, off);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        return real_of(f)->pMethods->xTruncate(real_of(f), size);
    }
    static int sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
    static int size(sqlite3_file* f, sqlite3_int64* out) { return real_of(f)->pMethods->xFileSize(real_of(f), out); }
    static int lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
    static int unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
    static int reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
    static int control(sqlite3_file* f, int op, void* arg)
    {
        return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
    }
    static int sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
    static int device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags)
    {
        // Version 1: no shared memory and no memory mapping, as the rollback journal needs none.
        static const sqlite3_io_methods methods = {1,       close,   read,     write,   truncate, sync,   size,
                                                   lock,    unlock,  reserved, control, sector,   device, nullptr,
                                                   nullptr, nullptr, nullptr,  nullptr, nullptr};
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // A null table marks the real file as not open, which close checks before forwarding.
        file->real->pMethods = nullptr;
        // Temporary files may come with a null name and are never full. The match is on any part
        // of the path, so "a.db" also covers "a.db-journal".
        file->full = name && std::string(name).find(part()) != std::string::npos;
        const int rc = real()->xOpen(real(), name, file->real, flags, out_flags);
        // SQLite calls xClose whenever this is set, even after a failed open, so failure must
        // leave it null.
        f->pMethods = rc == SQLITE_OK ? &methods : nullptr;
        return rc;
    }

    sqlite3_vfs* shim_ = nullptr;
};

}  // namespace bank_draft::testing
