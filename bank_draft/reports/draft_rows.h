#pragma once

#include "store/database.h"
#include "store/row_scan.h"

#include <cstdint>
#include <optional>

namespace bank_draft {

// A read transaction whose reads all see one state of the register: a file
// holds its read lock from the first read to the end; a server is asked
// for a repeatable-read, read-only transaction, as each statement of a
// plain one would see the writes committed before it began.
class OneStateRead {
public:
    explicit OneStateRead(Connection& conn);
    OneStateRead(const OneStateRead&) = delete;
    OneStateRead& operator=(const OneStateRead&) = delete;

private:
    Transaction tx_;
};

// Every draft with its payee and drawer (DRAFT_VIEW_SELECT), by ascending
// id. From a file the rows come one by one off one statement; a server hands
// over a statement's rows all at once, so they are asked for a page of ids
// at a time and memory stays flat whatever the register's size. Run inside
// an OneStateRead, so that the pages read one state.
class DraftRows {
public:
    explicit DraftRows(Connection& conn);
    DraftRows(const DraftRows&) = delete;
    DraftRows& operator=(const DraftRows&) = delete;

    // Moves to the next draft; false after the last one. Throws DbError.
    bool next();
    // The current draft's columns, in DraftView::KEYS order.
    RowScan& row() { return *scan_; }

    static constexpr int PAGE = 4096;

private:
    Connection& conn_;
    std::optional<RowScan> scan_;
    bool paged_ = false;
    std::int64_t last_id_ = INT64_MIN;
    int in_page_ = 0;
};

}  // namespace bank_draft
