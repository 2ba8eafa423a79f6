#include "store/search_index.h"
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_register_move.h"
#include "store/pg_schema.h"
#include "store/register_backup.h"
#include "store/register_file.h"
#include "store/schema.h"
#include "support/fixed_clock.h"
#include "support/pg_lab.h"
#include "support/register_files.h"
#include "support/register_stores.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;
using testing::TempAppDir;

using Ids = std::vector<std::int64_t>;

// A plain connection, as another program would open the file: nothing of
// ours registered on it.
struct RawDb {
    explicit RawDb(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db);
    }
    ~RawDb() { sqlite3_close(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "");
            sqlite3_free(error);
        }
    }
    sqlite3* db = nullptr;
};

void fold_function(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!p) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string folded = fold_for_search(std::string_view(p, std::strlen(p)));
    sqlite3_result_text(ctx, folded.c_str(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The list's search as it was before the index, seven LIKE tests, with the
// same folding applied to every compared text and to the pattern: what the
// index must find, newest first.
Ids plain_scan_on(sqlite3* db, const std::string& search);

Ids plain_scan(const std::string& path, const std::string& search)
{
    RawDb raw(path);
    return plain_scan_on(raw.db, search);
}

Ids plain_scan_on(sqlite3* db, const std::string& search)
{
    struct {
        sqlite3* db;
    } raw{db};
    sqlite3_create_function(raw.db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fold_function, nullptr,
                            nullptr);
    const char* sql =
        "SELECT d.id FROM drafts d "
        "WHERE d.payee_id IN (SELECT p.id FROM payees p WHERE fold(p.payee_name) LIKE ?1) "
        "OR fold(d.serial) LIKE ?1 "
        "OR d.drawer_id IN (SELECT dr.id FROM drawers dr WHERE fold(dr.bank_name) LIKE ?1 "
        "OR fold(dr.drawer_name) LIKE ?1) "
        "OR fold(d.serial) LIKE ?1 OR fold(d.invoice_number) LIKE ?1 OR fold(d.due_date) LIKE ?1 "
        "ORDER BY d.id DESC";
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw.db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw.db);
    const std::string pattern = "%" + fold_for_search(search) + "%";
    sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    Ids ids;
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

Ids ids_of(Connection& conn, const SearchQuery& q)
{
    Ids ids;
    for (const auto& row : conn.query(q.sql, q.params))
        ids.push_back(std::get<std::int64_t>(row.at(0)));
    return ids;
}

// Payees, drawers and drafts that the search texts below tell apart: accents
// and case, Arabic written with and without its short vowels, a folding that
// changes length (ß), '%' and '_' in the texts, nulls, a text stored as a
// number, and drafts whose payee or drawer is gone.
const char* const kRegister[] = {
    "INSERT INTO payees (id, payee_name) VALUES (1, 'Société Générale'), (2, 'SOCIÉTÉ TUNISIENNE'), "
    "(3, 'Ben Omrane Frères'), (4, 'شَرِكَةُ النُّور'), (5, 'شركة الأمل'), (6, '100% Bio_Farm'), "
    "(7, 'Straße GmbH'), (8, 'Gone Payee')",
    "INSERT INTO drawers (id, drawer_name, bank_name) VALUES (1, 'Tireur Élan', 'Banque Zitouna'), "
    "(2, 'Sotumag', 'BIAT'), (3, 'Çelik', NULL), (4, 'Vanished Drawer', 'Lost Bank')",
    "INSERT INTO drafts (id, serial, payee_id, drawer_id, due_date, invoice_number) VALUES "
    "(1, 'BD-2024-001', 1, 1, '15/03/2024', 'F_12'), "
    "(2, 'bd-7', 2, 2, '01/12/2025', 'F%3'), "
    "(3, NULL, 3, 3, NULL, 'Fé-9'), "
    "(4, 'BD-2024-004', 4, NULL, '30/06/2024', NULL), "
    "(5, 'X1', 5, 2, '2024-07-01', 'A_B'), "
    "(6, 'X2', 6, 1, '15/03/2026', '100%'), "
    "(7, 'X3', 7, 4, '01/01/2024', 'strasse'), "
    "(8, 'X4', 8, 4, '02/02/2022', 'INV-8'), "
    "(9, 'X5', 999, 999, '09/09/2029', 'orphan'), "
    "(10, 12345, 1, 3, 20240101, 'NUM'), "
    "(11, 'X6', NULL, NULL, NULL, 'F\\2'), "
    "(12, 'X7', NULL, NULL, NULL, 'F2')",
};

// Search texts as the user trims them: accents, case, Arabic with and without
// short vowels, one and two characters, digits, an amount's forms, part of a
// due date, LIKE's wildcards, a gone payee's and a gone drawer's names.
const char* const kSearches[] = {
    "societe",
    "SOCIETE",
    "Société",
    "sociÉtÉ",
    "générale",
    "frères",
    "freres",
    "شركة",
    "شَرِكَة",
    "النور",
    "النُّور",
    "الأمل",
    "e",
    "é",
    "s",
    "É",
    "ç",
    "9",
    "12",
    "bd",
    "ss",
    "ß",
    "2024",
    "/2024",
    "/03/",
    "2024-07",
    "20240101",
    "12345",
    "234",
    // The amount's forms: the amount itself is not searched.
    "1,234.500",
    "1234,500",
    "1234.5",
    "%",
    "_",
    "F_1",
    "f%3",
    "100%",
    "bio_f",
    "bio_x",
    "soci%zz",
    "gen%ral",
    "a_b",
    "_b",
    "%e%",
    "b_-",
    "zitouna",
    "BIAT",
    "élan",
    "celik",
    "straße",
    "strasse",
    "STRASSE",
    "Société Générale",
    "ben omrane fr_res",
    "%omrane%freres",
    "BD-2024-001",
    "zzz-2024-001",
    "x_bd-2024-004",
    "tireur élan",
    "banque zitouna",
    "Gone Payee",
    "gone",
    "back again",
    "Vanished",
    "lost bank",
    "orphan",
    "nothing like it",
    "bd-2024-00",
    "f\\2",
    "\\",
};

class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_db(DB_PATH);
        RawDb raw(DB_PATH);
        for (const char* sql : kRegister)
            raw.exec(sql);
        // The payee and drawer a draft names, then taken away (a plain
        // connection enforces no references).
        raw.exec("DELETE FROM payees WHERE id = 8");
        raw.exec("DELETE FROM drawers WHERE id = 4");
    }

    // Every search text, the index's drafts against the plain scan: in any
    // order from the one query, and in the scan's newest-first order from
    // the other.
    void expect_index_matches_scan(const std::string& path, bool refresh = true,
                                   const std::vector<std::string>& searches = {std::begin(kSearches),
                                                                               std::end(kSearches)})
    {
        Connection conn(path);
        if (refresh)
            refresh_search_index(conn);
        for (const std::string& search : searches) {
            const Ids expected = plain_scan(path, search);
            Ids any_order = ids_of(conn, draft_search_query(search));
            std::sort(any_order.begin(), any_order.end(), std::greater<>());
            EXPECT_EQ(any_order, expected) << search;
            EXPECT_EQ(ids_of(conn, draft_search_newest_first(search)), expected) << search;
        }
    }

    TempAppDir dir;
};

TEST(FoldForSearch, IgnoresCaseAccentsAndShortVowelsAndKeepsWildcards)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Société", "societe"},
        {"SOCIÉTÉ", "societe"},
        {"société", "societe"},
        {"Straße", "strasse"},     // full case folding
        {"İSTANBUL", "istanbul"},  // dotted capital I: its dot is a mark
        {"ﬁn", "fin"},             // a ligature folds to its letters
        {"ΣΟΦΙΑ", "σοφια"},
        {"Çelik Öz", "celik oz"},
        {"شَرِكَةُ النُّور", "شركة النور"},  // fatha, kasra, damma, shadda
        {"شركة", "شركة"},
        {"100% Bio_Farm", "100% bio_farm"},
        {"BD-2024/07", "bd-2024/07"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fold_for_search(in), out) << in;
}

// Writes by another program through a plain connection, with no function of
// ours: the register's triggers alone keep the index right.
TEST_F(SearchIndexTest, StaysRightAfterWritesOfAPlainConnection)
{
    expect_index_matches_scan(DB_PATH);
    {
        RawDb raw(DB_PATH);
        raw.exec(
            "INSERT INTO drafts (serial, payee_id, drawer_id, due_date, invoice_number) "
            "VALUES ('NEW-Ü', 3, 1, '05/05/2024', 'Ñ-1'), ('NEW-2', 2, NULL, NULL, NULL)");
        raw.exec("UPDATE drafts SET serial = 'RENAMED-É' WHERE id = 1");
        raw.exec("UPDATE drafts SET invoice_number = NULL, due_date = '31/12/2030' WHERE id = 2");
        raw.exec("UPDATE drafts SET payee_id = 7 WHERE id = 3");
        raw.exec("UPDATE drafts SET id = 100 WHERE id = 4");
        // A conflict clause of the writer's own applies to the triggers'
        // statements too: they must never conflict.
        for (const char* clause : {"ABORT", "FAIL", "ROLLBACK", "ABORT"})
            raw.exec(std::string("UPDATE OR ") + clause + " drafts SET due_date = '0" + clause[0] +
                     "/01/2031' "
                     "WHERE id = 2");
        raw.exec("INSERT OR ABORT INTO payees (id, payee_name) VALUES (9, 'Abort Clause')");
        raw.exec("UPDATE OR FAIL payees SET payee_name = 'Fail Clause' WHERE id = 9");
        raw.exec("DELETE FROM drafts WHERE id = 5");
        raw.exec("UPDATE payees SET payee_name = 'Compagnie Générale' WHERE id = 1");
        raw.exec("DELETE FROM payees WHERE id = 2");
        raw.exec("INSERT INTO payees (id, payee_name) VALUES (8, 'Payee Back Again')");
        raw.exec("UPDATE drawers SET bank_name = 'Attijari Bank', drawer_name = 'Éric' WHERE id = 2");
        // Replaces draft 6 (same serial) without firing its delete trigger.
        raw.exec("INSERT OR REPLACE INTO drafts (serial, invoice_number) VALUES ('X2', 'replacing')");
        raw.exec("UPDATE OR REPLACE drafts SET serial = 'X3' WHERE id = 8");
    }
    expect_index_matches_scan(DB_PATH);
    Connection conn(DB_PATH);
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("compagnie")), (Ids{10, 1}));
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("bd-2024-00")), (Ids{100})) << "draft 4 moved, serial kept";
}


// The folded plain scan over what `conn` holds. A server's payees, drawers
// and drafts are copied into a database in memory first, where the scan runs
// with the file's LIKE: the server must find what a file of the same rows does.
Ids plain_scan_of(Connection& conn, const std::string& search)
{
    if (!conn.is_server())
        return plain_scan(conn.path(), search);
    sqlite3* mem = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &mem), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> close(mem, sqlite3_close);
    const std::pair<std::string, std::string> tables[] = {
        {"payees", "id, payee_name"},
        {"drawers", "id, drawer_name, bank_name"},
        {"drafts", "id, serial, payee_id, drawer_id, due_date, invoice_number"},
    };
    for (const auto& [table, columns] : tables) {
        const std::string create = "CREATE TABLE " + table + " (" + columns + ")";
        EXPECT_EQ(sqlite3_exec(mem, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        const std::vector<Row> rows = conn.query("SELECT " + columns + " FROM " + table);
        if (rows.empty())
            continue;
        std::string insert = "INSERT INTO " + table + " VALUES (?";
        for (std::size_t c = 1; c < rows[0].size(); ++c)
            insert += ", ?";
        insert += ")";
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(mem, insert.c_str(), -1, &st, nullptr), SQLITE_OK) << insert;
        for (const Row& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                const int at = static_cast<int>(c + 1);
                if (const auto* i = std::get_if<std::int64_t>(&row[c]))
                    sqlite3_bind_int64(st, at, *i);
                else if (const auto* text = std::get_if<std::string>(&row[c]))
                    sqlite3_bind_text(st, at, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(st, at);
            }
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    return plain_scan_on(mem, search);
}

// kRegister as a server keeps it, every reference and each value in its
// column's type: the orphan names none, the numbers are texts.
std::vector<std::string> kept_register()
{
    std::vector<std::string> out;
    for (std::string sql : kRegister) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"999, 999", "NULL, NULL"},
                                       {"12345, 1, 3, 20240101", "'12345', 1, 3, '20240101'"}})
            if (const auto at = sql.find(from); at != std::string::npos)
                sql.replace(at, from.size(), to);
        out.push_back(sql);
    }
    return out;
}

// The searches on a register of either kind, after writes by another
// connection: another clerk on a server.
class SearchOnEitherStoreTest : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (!on_server()) {
            RawDb raw(DB_PATH);
            for (const char* sql : kRegister)
                raw.exec(sql);
            // The payee and drawer a draft names, then taken away (a plain
            // connection enforces no references).
            raw.exec("DELETE FROM payees WHERE id = 8");
            raw.exec("DELETE FROM drawers WHERE id = 4");
            return;
        }
        Connection conn(DB_PATH);
        for (const std::string& sql : kept_register())
            conn.execute(sql);
        for (const char* table : {"payees", "drawers", "drafts"})
            conn.query(std::string("SELECT setval(pg_get_serial_sequence('") + table + "', 'id'), 1000)");
    }

    // Every search text, the index's drafts against the plain scan of the
    // same rows, in any order from the one query and newest first from the
    // other; the list's own search too.
    void expect_search_matches_scan(Connection& conn, const std::vector<std::string>& searches)
    {
        refresh_search_index(conn);
        for (const std::string& search : searches) {
            const Ids expected = plain_scan_of(conn, search);
            Ids any_order = ids_of(conn, draft_search_query(search, conn.dialect()));
            std::sort(any_order.begin(), any_order.end(), std::greater<>());
            EXPECT_EQ(any_order, expected) << search;
            EXPECT_EQ(ids_of(conn, draft_search_newest_first(search, conn.dialect())), expected) << search;
        }
    }
    void expect_search_matches_scan(Connection& conn)
    {
        expect_search_matches_scan(conn, {std::begin(kSearches), std::end(kSearches)});
    }
};

// Folding, wildcards, a backslash that is no escape (as the file's LIKE has
// none), nulls and gone names: the same drafts on both stores.
TEST_P(SearchOnEitherStoreTest, FindsWhatTheFoldedPlainScanFinds)
{
    Connection conn(DB_PATH);
    expect_search_matches_scan(conn);
    // Matches the scan at all: the table holds hits for most texts.
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("societe", conn.dialect())), (Ids{10, 2, 1}));
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("شَرِكَة", conn.dialect())), (Ids{5, 4}));
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("f\\2", conn.dialect())), (Ids{11}));
    if (!on_server()) {
        EXPECT_TRUE(ids_of(conn, draft_search_query("Gone Payee")).empty());
        return;
    }
    // The server's trigram index, where the lab's server has the extension,
    // narrows the same searches to the same drafts.
    if (conn.query("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'").empty())
        GTEST_SKIP() << "no trigram extension on this server";
    // Made afresh after the first refresh's rebuild too.
    ASSERT_FALSE(conn.query("SELECT 1 FROM pg_indexes WHERE indexname = 'search_texts_by_trigrams' "
                            "AND schemaname = current_schema()")
                     .empty());
    conn.execute("SET enable_seqscan = off");
    const SearchQuery societe = draft_search_query("societe", Dialect::postgres);
    std::string plan;
    for (const Row& row : conn.query("EXPLAIN " + societe.sql, societe.params))
        plan += value_text(row.at(0)) + "\n";
    EXPECT_NE(plan.find("search_texts_by_trigrams"), std::string::npos) << plan;
    expect_search_matches_scan(conn);
    conn.execute("RESET enable_seqscan");
}

// What another connection writes, the next search finds: the register's
// triggers note it, whoever writes, and the refresh folds it.
TEST_P(SearchOnEitherStoreTest, AChangeByAnotherConnectionIsFoundByTheNextSearch)
{
    Connection conn(DB_PATH);
    expect_search_matches_scan(conn);
    {
        Connection other(DB_PATH);
        other.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, due_date, invoice_number) "
            "VALUES ('NEW-Ü', 3, 1, '05/05/2024', 'Ñ-1'), ('NEW-2', 2, NULL, NULL, NULL)");
        other.execute("UPDATE drafts SET serial = 'RENAMED-É' WHERE id = 1");
        other.execute("UPDATE drafts SET invoice_number = NULL, due_date = '31/12/2030' WHERE id = 2");
        other.execute("UPDATE drafts SET payee_id = 7 WHERE id = 3");
        other.execute("UPDATE drafts SET id = 100 WHERE id = 4");
        other.execute("UPDATE drafts SET status = 'Paid', amount = 5");  // nothing searched changes
        other.execute("DELETE FROM drafts WHERE id = 5");
        other.execute("UPDATE payees SET payee_name = 'Compagnie Générale' WHERE id = 1");
        other.execute("INSERT INTO payees (payee_name) VALUES ('Payee Back Again')");
        other.execute("UPDATE drawers SET bank_name = 'Attijari Bank', drawer_name = 'Éric' WHERE id = 2");
        other.execute("UPDATE drafts SET serial = NULL WHERE id = 6");
    }
    expect_search_matches_scan(conn);
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("compagnie", conn.dialect())), (Ids{10, 1}));
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("bd-2024-00", conn.dialect())), (Ids{100}))
        << "draft 4 moved, serial kept";
    EXPECT_EQ(ids_of(conn, draft_search_newest_first("attijari", conn.dialect())), (Ids{2}));
    if (!on_server())
        return;
    // Emptied at once, then written again: all caught up.
    conn.execute("TRUNCATE print_history, drafts");
    expect_search_matches_scan(conn, {"societe", "x"});
    conn.execute("INSERT INTO drafts (serial, payee_id) VALUES ('AFTER-1', 1)");
    expect_search_matches_scan(conn, {"after", "compagnie"});
    EXPECT_EQ(ids_of(conn, draft_search_query("after", Dialect::postgres)).size(), 1u);
}

// Clerks writing and searching at once: none of their refreshes fails on
// another's, and no write is left out of the index.
TEST_P(SearchOnEitherStoreTest, ClerksSearchingTogetherLeaveTheIndexRight)
{
    constexpr int kClerks = 3;
    constexpr int kRounds = 25;
    std::vector<std::string> failures(kClerks);
    std::vector<std::thread> clerks;
    for (int c = 0; c < kClerks; ++c)
        clerks.emplace_back([&, c] {
            try {
                Connection own(DB_PATH);
                for (int round = 0; round < kRounds; ++round) {
                    // Every clerk renames the same few drafts.
                    own.execute("UPDATE drafts SET serial = ? WHERE id = ?",
                                {"T" + std::to_string(c) + "-" + std::to_string(round), std::int64_t{1 + round % 4}});
                    refresh_search_index(own);
                    ids_of(own, draft_search_query("t", own.dialect()));
                }
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(c)] = e.what();
            }
        });
    for (auto& clerk : clerks)
        clerk.join();
    for (const auto& failure : failures)
        EXPECT_EQ(failure, "");
    Connection conn(DB_PATH);
    expect_search_matches_scan(conn, {"t0-", "t1-", "t2-", "-2", "bd-2024"});
}

// So many writes at once (an import) that the index is built afresh rather
// than draft by draft.
TEST_P(SearchOnEitherStoreTest, ManyWritesAtOnceAreCaughtUpWhole)
{
    Connection conn(DB_PATH);
    refresh_search_index(conn);
    if (on_server())
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, due_date, invoice_number) "
            "SELECT 'IMP-' || i, 1 + i % 7, 1 + i % 3, to_char(1 + i % 28, 'FM00') || '/' || "
            "to_char(1 + i % 12, 'FM00') || '/' || (2020 + i % 9), CASE WHEN i % 3 = 0 THEN 'Fé-' || i END "
            "FROM generate_series(1, 25000) i");
    else
        conn.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
            "INSERT INTO drafts (serial, payee_id, drawer_id, due_date, invoice_number) "
            "SELECT 'IMP-' || i, 1 + i % 7, 1 + i % 3, printf('%02d/%02d/%04d', 1 + i % 28, 1 + i % 12, 2020 + i % 9), "
            "CASE WHEN i % 3 = 0 THEN 'Fé-' || i END FROM n");
    conn.execute("UPDATE drafts SET serial = 'CHANGED-1' WHERE id = 1");
    expect_search_matches_scan(conn, {"imp-2499", "societe", "fe-3", "/2028", "changed", "e", "12"});
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, SearchOnEitherStoreTest, testing::both_stores(), testing::store_name);

// A register moved from its file to a server finds, at its first search,
// what the file finds; and so after a later step 2 register is brought to
// the current step, its index made then from the drafts it held.
TEST(SearchMovedToAServer, FindsWhatTheFileFinds)
{
    TempAppDir dir;
    testing::CleanPgEnvironment env;
    init_db(DB_PATH);
    {
        Connection file(DB_PATH);
        for (const std::string& sql : kept_register())
            file.execute(sql);
    }
    testing::PgScratchSchema schema;
    const std::string url = schema.register_url();
    {
        PgConnection server(url);
        move_register_to_server(DB_PATH, server);
    }
    auto expect_same = [&](const char* when) {
        Connection file(DB_PATH);
        Connection server(url);
        refresh_search_index(file);
        refresh_search_index(server);
        for (const char* search : kSearches)
            EXPECT_EQ(ids_of(server, draft_search_newest_first(search, Dialect::postgres)),
                      ids_of(file, draft_search_newest_first(search)))
                << when << ": " << search;
    };
    expect_same("moved");

    // The register as step 2 left it, then a start of this program.
    {
        PgConnection server(url);
        server.execute("DROP TABLE search_texts, search_pending");
        for (const char* table : {"drafts", "payees", "drawers"})
            server.execute(std::string("DROP FUNCTION velmora_search_note_") + table + "() CASCADE");
        server.execute("DROP INDEX drafts_by_payee, drafts_by_drawer, print_history_by_draft");
        server.execute("DELETE FROM velmora_schema WHERE step = 3");
        server.execute("UPDATE drafts SET serial = 'UNSEEN-' || id WHERE id = 1");
        bring_pg_schema_up_to_date(server);
        EXPECT_EQ(pg_schema_step(server), PG_SCHEMA_STEP);
    }
    {
        Connection file(DB_PATH);
        file.execute("UPDATE drafts SET serial = 'UNSEEN-' || id WHERE id = 1");
    }
    expect_same("brought to the current step");
    Connection server(url);
    EXPECT_EQ(ids_of(server, draft_search_query("unseen", Dialect::postgres)), (Ids{1}));
}

TEST_F(SearchIndexTest, ARefreshWithNothingToCatchUpWritesNothing)
{
    Connection conn(DB_PATH);
    refresh_search_index(conn);
    const auto before = fs::last_write_time(DB_PATH);
    const int changes = sqlite3_total_changes(conn.handle());
    refresh_search_index(conn);
    EXPECT_EQ(sqlite3_total_changes(conn.handle()), changes);
    EXPECT_EQ(fs::last_write_time(DB_PATH), before);
}

// A register of version 2, as the previous release wrote it: migrated after
// its dated copy, with every draft in the index and the progress told.
TEST_F(SearchIndexTest, AVersionTwoRegisterIsMigratedWithACompleteIndex)
{
    TempAppDir other;
    auto clock = testing::install_fixed_clock(2024, 1, 15, 9, 30, 5);
    std::vector<std::string> rows(std::begin(kRegister), std::end(kRegister));
    rows.push_back("DELETE FROM payees WHERE id = 8");
    rows.push_back("PRAGMA user_version = 2");
    {
        Connection conn(DB_PATH);
        conn.execute("PRAGMA foreign_keys = OFF");
        for (const auto& table : register_tables())
            conn.execute(table.create_sql);
        for (const auto& sql : rows)
            conn.execute(sql);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    init_db(DB_PATH, [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    set_clock(nullptr);

    const std::string kept = other.file("bank_drafts.db.backup_20240115093005");
    ASSERT_TRUE(fs::exists(kept));
    {
        Connection copy(kept);
        EXPECT_EQ(schema_version(copy), 2);
        EXPECT_TRUE(copy.query("SELECT 1 FROM sqlite_schema WHERE name = 'search_texts'").empty());
    }
    Connection conn(DB_PATH);
    EXPECT_EQ(schema_version(conn), SCHEMA_VERSION);
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    expect_index_matches_scan(DB_PATH, false);

    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, told.back().second);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

// A register at the current version that lost some of its own objects (a
// tool that dropped a trigger) has them made again and its index rebuilt.
TEST_F(SearchIndexTest, AStartRemakesTheIndexOfARegisterThatLostATrigger)
{
    {
        RawDb raw(DB_PATH);
        raw.exec("DROP TRIGGER search_draft_added");
        raw.exec("INSERT INTO drafts (serial) VALUES ('UNSEEN-1')");
    }
    init_db(DB_PATH);
    Connection conn(DB_PATH);
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    EXPECT_EQ(ids_of(conn, draft_search_query("unseen")).size(), 1u);
    expect_index_matches_scan(DB_PATH);
}

TEST_F(SearchIndexTest, AStartRefusesAForeignTriggerAndAnOwnOneChanged)
{
    struct Case {
        std::vector<std::string> sql;
        std::string named;
    };
    const Case cases[] = {
        {{"CREATE TRIGGER audit AFTER INSERT ON drafts BEGIN DELETE FROM payees; END"}, "audit"},
        // Ours by name, doing more than ours.
        {{"DROP TRIGGER search_payee_changed",
          "CREATE TRIGGER search_payee_changed AFTER UPDATE OF id, payee_name ON payees BEGIN "
          "INSERT OR IGNORE INTO search_pending (kind, id) VALUES (1, old.id), (1, new.id); "
          "DELETE FROM drafts; END"},
         "search_payee_changed"},
        // The same statement on another table.
        {{"DROP TRIGGER search_drawer_removed",
          "CREATE TRIGGER search_drawer_removed AFTER DELETE ON payees BEGIN "
          "INSERT OR IGNORE INTO search_pending (kind, id) VALUES (2, old.id); END"},
         "search_drawer_removed"},
        {{"CREATE VIEW search_view AS SELECT * FROM search_texts"}, "search_view"},
    };
    for (const auto& c : cases) {
        TempAppDir fresh;
        init_db(DB_PATH);
        {
            RawDb raw(DB_PATH);
            for (const auto& sql : c.sql)
                raw.exec(sql);
        }
        const std::string before = fresh.read("bank_drafts.db");
        try {
            init_db(DB_PATH);
            ADD_FAILURE() << "accepted " << c.named;
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(t("err_register_foreign_objects", {{"names", c.named}})),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(fresh.read("bank_drafts.db") == before) << c.named;
    }
}

// A backup is complete as it is, writes not yet indexed included; a restore
// builds the index of the rows it takes over, and lists none of the
// register's own triggers as left out.
TEST_F(SearchIndexTest, BackupAndRestoreLeaveACompleteIndex)
{
    {
        RawDb raw(DB_PATH);
        raw.exec("INSERT INTO drafts (serial, payee_id) VALUES ('BACKED-UP', 1)");
    }
    const std::string copy = dir.file("copy.db");
    back_up_register_to(DB_PATH, copy);
    {
        Connection conn(copy);
        EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    }
    expect_index_matches_scan(copy, false);

    {
        RawDb raw(copy);
        raw.exec("INSERT INTO drafts (serial, payee_id) VALUES ('ONLY-IN-COPY', 3)");
        raw.exec("UPDATE payees SET payee_name = 'Renamed In Copy' WHERE id = 2");
    }
    const RestoreResult result = restore_register_from(DB_PATH, copy);
    EXPECT_TRUE(result.left_out.empty());
    Connection conn(DB_PATH);
    EXPECT_TRUE(conn.query("SELECT 1 FROM search_pending").empty());
    EXPECT_EQ(ids_of(conn, draft_search_query("only-in")).size(), 1u);
    expect_index_matches_scan(DB_PATH, false);
}

}  // namespace
}  // namespace bank_draft
