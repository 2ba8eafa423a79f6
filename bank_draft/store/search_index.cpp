#include "search_index.h"

#include "database.h"
#include "row_scan.h"

#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace bank_draft {
namespace {

// The folded texts of a draft, one row per draft (its id), each column
// indexed by a trigram table of its own: a LIKE over one column of a table of
// several would walk the other columns' entries too, and an OR of LIKEs over
// several columns is no index lookup at all. The names of its payee and
// drawer are kept on the draft, so that every test is one lookup that can
// yield its ids newest first.
constexpr std::size_t kSearchColumns = 6;
struct SearchColumn {
    const char* column;
    const char* table;
};
constexpr std::array<SearchColumn, kSearchColumns> kColumns = {{
    {"serial", "search_by_serial"},
    {"invoice_number", "search_by_invoice_number"},
    {"due_date", "search_by_due_date"},
    {"payee_name", "search_by_payee_name"},
    {"bank_name", "search_by_bank_name"},
    {"drawer_name", "search_by_drawer_name"},
}};

constexpr const char* kTextsTable =
    "CREATE TABLE IF NOT EXISTS search_texts (id INTEGER PRIMARY KEY, serial TEXT, invoice_number TEXT, "
    "due_date TEXT, payee_name TEXT, bank_name TEXT, drawer_name TEXT)";

// What was written since the index was last brought in step: kind 0 a
// draft's id, 1 a payee's, 2 a drawer's. No key and no constraint, so that
// a trigger's insert can never conflict: the statement that fired it may
// carry its own ON CONFLICT (an UPDATE OR ABORT of another program), which
// SQLite applies to the trigger's statements too. A row listed twice is read
// once.
constexpr const char* kPendingTable = "CREATE TABLE IF NOT EXISTS search_pending (kind INTEGER, id INTEGER)";

// A REPLACE that removes a draft of the same serial fires no delete trigger
// (unless the writer turned recursive triggers on), hence the two that list
// that draft beforehand.
constexpr std::array<const char*, 11> kTriggers = {
    "CREATE TRIGGER IF NOT EXISTS search_draft_added AFTER INSERT ON drafts BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (0, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_draft_replacing BEFORE INSERT ON drafts BEGIN "
    "INSERT INTO search_pending (kind, id) SELECT 0, id FROM drafts WHERE serial = new.serial; END",
    "CREATE TRIGGER IF NOT EXISTS search_draft_changed "
    "AFTER UPDATE OF id, serial, payee_id, drawer_id, due_date, invoice_number ON drafts BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (0, old.id), (0, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_draft_replacing_serial BEFORE UPDATE OF serial ON drafts BEGIN "
    "INSERT INTO search_pending (kind, id) SELECT 0, id FROM drafts WHERE serial = new.serial AND id IS NOT old.id; "
    "END",
    "CREATE TRIGGER IF NOT EXISTS search_draft_removed AFTER DELETE ON drafts BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (0, old.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_payee_added AFTER INSERT ON payees BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (1, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_payee_changed AFTER UPDATE OF id, payee_name ON payees BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (1, old.id), (1, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_payee_removed AFTER DELETE ON payees BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (1, old.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_drawer_added AFTER INSERT ON drawers BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (2, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_drawer_changed AFTER UPDATE OF id, bank_name, drawer_name ON drawers BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (2, old.id), (2, new.id); END",
    "CREATE TRIGGER IF NOT EXISTS search_drawer_removed AFTER DELETE ON drawers BEGIN "
    "INSERT INTO search_pending (kind, id) VALUES (2, old.id); END",
};

// Past this many drafts to catch up with, building afresh is quicker than
// one by one.
constexpr std::size_t kRebuildAbove = 20000;

// Rows folded between two progress calls.
constexpr std::int64_t kProgressEvery = 4096;

// No positions (detail=none): SQLite checks each LIKE on the text itself, so
// the index need only narrow the drafts; at a million drafts it is then a
// third of the size and no slower.
std::string fts_table_sql(const SearchColumn& c)
{
    return std::string("CREATE VIRTUAL TABLE IF NOT EXISTS ") + c.table + " USING fts5(" + c.column +
           ", content='search_texts', content_rowid='id', tokenize='trigram', detail=none, columnsize=0)";
}

using Folded = std::optional<std::string>;
using FoldedRow = std::array<Folded, kSearchColumns>;

// The column as LIKE reads it: its text up to a first NUL, none for a null.
Folded column_folded(sqlite3_stmt* st, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (!p)
        return std::nullopt;
    return fold_for_search(std::string_view(p, std::strlen(p)));
}

Value as_value(const Folded& f) { return f ? Value(*f) : Value(std::monostate{}); }

void step_and_reset(Statement& st)
{
    while (st.step()) {
    }
    sqlite3_reset(st.handle());
    sqlite3_clear_bindings(st.handle());
}

// The longest run of characters other than '%' and '_' in a LIKE pattern:
// its length in code points (the trigram index narrows a LIKE only from
// three) and its last `tail` code points.
struct LiteralRun {
    std::size_t length = 0;
    std::string tail;
};

LiteralRun longest_literal_run(std::string_view pattern, std::size_t tail)
{
    LiteralRun best;
    std::size_t length = 0;
    std::vector<std::size_t> starts;  // of the current run's code points
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        const auto c = i < pattern.size() ? static_cast<unsigned char>(pattern[i]) : '%';
        if (c == '%' || c == '_') {
            if (length > best.length) {
                best.length = length;
                const std::size_t from = starts[length > tail ? length - tail : 0];
                best.tail = std::string(pattern.substr(from, i - from));
            }
            length = 0;
            starts.clear();
        } else if ((c & 0xC0) != 0x80) {
            ++length;
            starts.push_back(i);
        }
    }
    return best;
}

// A long literal is looked up by its last few characters only, and each
// draft found is then tested with the whole pattern: every trigram of the
// lookup walks its entries, and the first ones of a serial or a date ("bd-",
// "/20") are in nearly every draft, while its last ones are rare. At a
// million drafts a whole serial is found in 1 ms rather than 70.
constexpr std::size_t kLookupCharacters = 6;

// The statements one draft's re-indexing needs, prepared once per refresh.
struct Reindexer {
    explicit Reindexer(Connection& conn)
        : old_row(conn.prepare("SELECT serial, invoice_number, due_date, payee_name, bank_name, drawer_name "
                               "FROM search_texts WHERE id = ?1")),
          new_row(conn.prepare("SELECT d.serial, d.invoice_number, d.due_date, p.payee_name, dr.bank_name, "
                               "dr.drawer_name FROM drafts d LEFT JOIN payees p ON p.id = d.payee_id "
                               "LEFT JOIN drawers dr ON dr.id = d.drawer_id WHERE d.id = ?1")),
          put(conn.prepare("INSERT OR REPLACE INTO search_texts (id, serial, invoice_number, due_date, payee_name, "
                           "bank_name, drawer_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")),
          remove(conn.prepare("DELETE FROM search_texts WHERE id = ?1"))
    {
        for (const auto& c : kColumns) {
            forget.push_back(conn.prepare(std::string("INSERT INTO ") + c.table + " (" + c.table + ", rowid, " +
                                          c.column + ") VALUES ('delete', ?1, ?2)"));
            learn.push_back(
                conn.prepare(std::string("INSERT INTO ") + c.table + " (rowid, " + c.column + ") VALUES (?1, ?2)"));
        }
    }

    std::optional<FoldedRow> read(Statement& st, std::int64_t id)
    {
        st.bind(1, id);
        std::optional<FoldedRow> row;
        if (st.step()) {
            row.emplace();
            for (std::size_t i = 0; i < kSearchColumns; ++i)
                (*row)[i] = column_folded(st.handle(), static_cast<int>(i));
        }
        sqlite3_reset(st.handle());
        return row;
    }

    // The external-content tables are told the old texts to take out: they
    // keep none of their own.
    void reindex(std::int64_t id)
    {
        // The stored texts are folded already; read back as they are.
        old_row.bind(1, id);
        std::optional<FoldedRow> before;
        if (old_row.step()) {
            before.emplace();
            for (std::size_t i = 0; i < kSearchColumns; ++i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(old_row.handle(), int(i)));
                if (p)
                    (*before)[i] = std::string(p);
            }
        }
        sqlite3_reset(old_row.handle());
        const std::optional<FoldedRow> after = read(new_row, id);
        for (std::size_t i = 0; i < kSearchColumns; ++i) {
            const bool same = before && after && (*before)[i] == (*after)[i];
            if (before && !same) {
                forget[i].bind(1, id);
                forget[i].bind(2, as_value((*before)[i]));
                step_and_reset(forget[i]);
            }
            if (after && !same) {
                learn[i].bind(1, id);
                learn[i].bind(2, as_value((*after)[i]));
                step_and_reset(learn[i]);
            }
        }
        if (after) {
            put.bind(1, id);
            for (std::size_t i = 0; i < kSearchColumns; ++i)
                put.bind(static_cast<int>(i + 2), as_value((*after)[i]));
            step_and_reset(put);
        } else if (before) {
            remove.bind(1, id);
            step_and_reset(remove);
        }
    }

    Statement old_row, new_row, put, remove;
    std::vector<Statement> forget, learn;
};

// BEGIN IMMEDIATE: the refresh reads what to do and then writes, and a
// deferred transaction could not take the write lock while another
// connection holds it waiting for this one's read lock to go.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& conn) : conn_(conn) { conn_.execute("BEGIN IMMEDIATE"); }
    ~WriteTransaction()
    {
        if (!done_)
            sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit()
    {
        conn_.execute("COMMIT");
        done_ = true;
    }

private:
    Connection& conn_;
    bool done_ = false;
};

// A register on a server keeps the folded texts in a plain table, searched
// by LIKE: the server knows neither our folding nor the file's trigram
// tables. Its triggers note what changed as the file's do, each once per
// statement from the rows the statement wrote (a move of a million drafts
// is a few statements, not a million trigger calls); kind 3 asks for the
// whole index afresh (a TRUNCATE, a register the index is new to).
constexpr std::int64_t kSearchServerRebuild = 3;

// Only the columns the index holds count: an UPDATE of a draft's status
// notes nothing.
struct SearchServerWatched {
    const char* table;
    int kind;
    const char* columns;
};
constexpr std::array<SearchServerWatched, 3> kSearchServerWatched = {{
    {"drafts", 0, "id, serial, payee_id, drawer_id, due_date, invoice_number"},
    {"payees", 1, "id, payee_name"},
    {"drawers", 2, "id, bank_name, drawer_name"},
}};

std::vector<std::string> make_search_server_sql()
{
    std::vector<std::string> out = {
        "CREATE TABLE search_texts (id bigint PRIMARY KEY, serial text, invoice_number text, due_date text, "
        "payee_name text, bank_name text, drawer_name text)",
        "CREATE TABLE search_pending (kind integer NOT NULL, id bigint NOT NULL)",
        "INSERT INTO search_pending (kind, id) VALUES (" + std::to_string(kSearchServerRebuild) + ", 0)",
    };
    for (const SearchServerWatched& w : kSearchServerWatched) {
        const std::string kind = std::to_string(w.kind);
        const std::string table = w.table;
        std::string old_cols, new_cols;
        for (std::string_view rest = w.columns; !rest.empty();) {
            const std::size_t comma = rest.find(", ");
            const std::string_view c = rest.substr(0, comma);
            old_cols += (old_cols.empty() ? "o." : ", o.") + std::string(c);
            new_cols += (new_cols.empty() ? "n." : ", n.") + std::string(c);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        }
        // Rows whose texts changed, and the ids an UPDATE of the id moved
        // from and to.
        out.push_back("CREATE FUNCTION velmora_search_note_" + table +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "IF TG_OP = 'INSERT' THEN "
                      "INSERT INTO search_pending (kind, id) SELECT " + kind + ", id FROM written; "
                      "ELSIF TG_OP = 'UPDATE' THEN "
                      "INSERT INTO search_pending (kind, id) SELECT " + kind + ", n.id FROM written n "
                      "LEFT JOIN replaced o ON o.id = n.id WHERE o.id IS NULL OR (" + old_cols +
                      ") IS DISTINCT FROM (" + new_cols + ") "
                      "UNION ALL SELECT " + kind + ", o.id FROM replaced o WHERE NOT EXISTS "
                      "(SELECT 1 FROM written n WHERE n.id = o.id); "
                      "ELSIF TG_OP = 'DELETE' THEN "
                      "INSERT INTO search_pending (kind, id) SELECT " + kind + ", id FROM replaced; "
                      "ELSE INSERT INTO search_pending (kind, id) VALUES (" + std::to_string(kSearchServerRebuild) +
                      ", 0); END IF; RETURN NULL; END $$");
        const std::string function = " FOR EACH STATEMENT EXECUTE FUNCTION velmora_search_note_" + table + "()";
        out.push_back("CREATE TRIGGER " + table + "_search_added AFTER INSERT ON " + table +
                      " REFERENCING NEW TABLE AS written" + function);
        out.push_back("CREATE TRIGGER " + table + "_search_changed AFTER UPDATE ON " + table +
                      " REFERENCING OLD TABLE AS replaced NEW TABLE AS written" + function);
        out.push_back("CREATE TRIGGER " + table + "_search_removed AFTER DELETE ON " + table +
                      " REFERENCING OLD TABLE AS replaced" + function);
        out.push_back("CREATE TRIGGER " + table + "_search_emptied AFTER TRUNCATE ON " + table + function);
    }
    // With the server's trigram extension, where it may be had, the texts
    // are indexed by their trigrams, which narrows a LIKE of three letters
    // or more as the file's trigram tables do; the LIKE still decides, so a
    // server without it finds the same drafts by reading every row. Made in
    // public when missing, so that no register's schema takes it along when
    // dropped; one the database holds elsewhere is used where it is, if
    // the clerk may.
    out.emplace_back(
        "DO $$ DECLARE trgm text; BEGIN "
        "BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public; "
        "EXCEPTION WHEN OTHERS THEN NULL; END; "
        "SELECT quote_ident(n.nspname) INTO trgm FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pg_trgm'; "
        "IF trgm IS NOT NULL THEN BEGIN EXECUTE format('CREATE INDEX search_texts_by_trigrams ON search_texts "
        "USING gin (serial %1$s.gin_trgm_ops, invoice_number %1$s.gin_trgm_ops, due_date %1$s.gin_trgm_ops, "
        "payee_name %1$s.gin_trgm_ops, bank_name %1$s.gin_trgm_ops, drawer_name %1$s.gin_trgm_ops)', trgm); "
        "EXCEPTION WHEN OTHERS THEN NULL; END; END IF; END $$");
    // What the refresh looks drafts up by, and the list's good sheets.
    out.emplace_back("CREATE INDEX drafts_by_payee ON drafts (payee_id)");
    out.emplace_back("CREATE INDEX drafts_by_drawer ON drafts (drawer_id)");
    out.emplace_back("CREATE INDEX print_history_by_draft ON print_history (draft_id, state)");
    return out;
}

// Rows a statement of the server's rebuild writes at once: 7 parameters
// each, well under the protocol's 65535.
constexpr std::size_t kSearchServerBatchRows = 1000;

std::string search_server_id_array(const std::vector<std::int64_t>& ids, std::size_t from, std::size_t to)
{
    std::string out = "{";
    for (std::size_t i = from; i < to; ++i)
        out += (i > from ? "," : "") + std::to_string(ids[i]);
    return out + "}";
}

Value search_server_folded(RowScan& scan, int col)
{
    if (scan.is_null(col))
        return std::monostate{};
    return fold_for_search(scan.text(col));
}

// The folded texts of the drafts the query's rows name (id, serial,
// invoice number, due date, payee, bank, drawer), written in batches; the
// number of rows and the last id read.
std::pair<std::size_t, std::int64_t> search_server_put_texts(Connection& conn, std::string_view select,
                                                             const std::vector<Value>& params)
{
    std::vector<Value> batch;
    std::size_t rows = 0;
    auto flush = [&] {
        if (rows == 0)
            return;
        std::string sql =
            "INSERT INTO search_texts (id, serial, invoice_number, due_date, payee_name, bank_name, drawer_name) "
            "VALUES ";
        for (std::size_t r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (std::size_t c = 0; c < 7; ++c)
                sql += (c ? ", ?" : "?") + std::to_string(r * 7 + c + 1);
            sql += ")";
        }
        conn.execute(sql, batch);
        batch.clear();
        rows = 0;
    };
    // Read whole before writing: the connection runs one statement at a time.
    std::vector<Value> read;
    {
        RowScan scan(conn, select, params);
        while (scan.next()) {
            read.emplace_back(scan.integer(0).value_or(0));
            for (int c = 1; c <= 6; ++c)
                read.push_back(search_server_folded(scan, c));
        }
    }
    for (std::size_t i = 0; i < read.size(); i += 7) {
        batch.insert(batch.end(), std::make_move_iterator(read.begin() + static_cast<std::ptrdiff_t>(i)),
                     std::make_move_iterator(read.begin() + static_cast<std::ptrdiff_t>(i + 7)));
        if (++rows == kSearchServerBatchRows)
            flush();
    }
    flush();
    if (read.empty())
        return {0, 0};
    return {read.size() / 7, std::get<std::int64_t>(read[read.size() - 7])};
}

constexpr std::string_view kSearchServerDraftTexts =
    "SELECT d.id, d.serial, d.invoice_number, d.due_date, p.payee_name, dr.bank_name, dr.drawer_name "
    "FROM drafts d LEFT JOIN payees p ON p.id = d.payee_id LEFT JOIN drawers dr ON dr.id = d.drawer_id";

// Drafts read at once by a rebuild: a million at once would hold the
// register's texts twice over in memory.
constexpr std::int64_t kSearchServerPage = 20000;

void search_server_rebuild(Connection& conn)
{
    // A trigram index is made afresh once the texts are in, which costs less
    // than keeping it up row by row (at a million drafts 21 s rather than 26);
    // only the table's owner may drop it, and empty the table at once.
    const bool owner = !conn.query("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                                   "AND tablename = 'search_texts' AND tableowner = current_user")
                            .empty();
    std::vector<Row> trigrams;
    if (owner)
        trigrams = conn.query(
            "SELECT indexdef::text FROM pg_indexes WHERE schemaname = current_schema() "
            "AND indexname = 'search_texts_by_trigrams'");
    if (!trigrams.empty())
        conn.execute("DROP INDEX search_texts_by_trigrams");
    conn.execute(owner ? "TRUNCATE search_texts" : "DELETE FROM search_texts");
    const std::string page = std::string(kSearchServerDraftTexts) + " WHERE d.id > ?1 ORDER BY d.id LIMIT ?2";
    std::vector<Value> params{std::numeric_limits<std::int64_t>::min(), kSearchServerPage};
    for (;;) {
        const auto [rows, last] = search_server_put_texts(conn, page, params);
        if (rows < static_cast<std::size_t>(kSearchServerPage))
            break;
        params[0] = last;
    }
    if (!trigrams.empty())
        conn.execute(value_text(trigrams[0].at(0)));
}

// Inside the caller's transaction, search_texts locked. The notes are
// taken first and the drafts read after: a write committed in between is
// read here or left noted for the next refresh, never lost.
void search_server_refresh(Connection& conn)
{
    std::set<std::int64_t> drafts;
    std::vector<std::int64_t> payees, drawers;
    bool rebuild = false;
    for (const Row& note : conn.query("DELETE FROM search_pending RETURNING kind, id")) {
        const auto id = static_cast<std::int64_t>(value_number(note.at(1)));
        switch (static_cast<std::int64_t>(value_number(note.at(0)))) {
            case 0:
                drafts.insert(id);
                break;
            case 1:
                payees.push_back(id);
                break;
            case 2:
                drawers.push_back(id);
                break;
            default:
                rebuild = true;
        }
    }
    for (const auto& [ids, column] : {std::pair{&payees, "payee_id"}, std::pair{&drawers, "drawer_id"}}) {
        if (rebuild || ids->empty())
            continue;
        RowScan named(conn, std::string("SELECT id FROM drafts WHERE ") + column + " = ANY (?1::bigint[])",
                      {search_server_id_array(*ids, 0, ids->size())});
        while (named.next())
            drafts.insert(named.integer(0).value_or(0));
    }
    if (rebuild || drafts.size() > kRebuildAbove) {
        search_server_rebuild(conn);
        return;
    }
    const std::vector<std::int64_t> ids(drafts.begin(), drafts.end());
    for (std::size_t from = 0; from < ids.size(); from += kSearchServerBatchRows) {
        const std::size_t to = std::min(ids.size(), from + kSearchServerBatchRows);
        const std::string batch = search_server_id_array(ids, from, to);
        conn.execute("DELETE FROM search_texts WHERE id = ANY (?1::bigint[])", {batch});
        search_server_put_texts(conn, std::string(kSearchServerDraftTexts) + " WHERE d.id = ANY (?1::bigint[])",
                                {batch});
    }
}

void refresh_server_search_index(Connection& conn)
{
    if (conn.query("SELECT 1 FROM search_pending LIMIT 1").empty())
        return;
    Transaction tx(conn);
    // Two clerks' refreshes take their turns, so that an older reading of a
    // draft never overwrites a newer; searches still read the texts, and
    // writers never touch them.
    conn.execute("LOCK TABLE search_texts IN EXCLUSIVE MODE");
    search_server_refresh(conn);
    tx.commit();
}

}  // namespace

std::string fold_for_search(std::string_view text)
{
    // Most texts of a register (serials, dates, numbers) are ASCII, whose
    // folding is lower case: ICU is left for the others.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    UErrorCode ec = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(ec);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(ec);
    if (U_FAILURE(ec))
        return std::string(text);
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decomposed = nfd->normalize(s, ec);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
        i += U16_LENGTH(c);
    }
    const icu::UnicodeString composed = nfc->normalize(kept, ec);
    if (U_FAILURE(ec))
        return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

void create_search_index(Connection& conn)
{
    conn.execute(kTextsTable);
    conn.execute(kPendingTable);
    for (const auto& c : kColumns)
        conn.execute(fts_table_sql(c));
    for (const char* trigger : kTriggers)
        conn.execute(trigger);
}

void build_search_index(Connection& conn, const SearchBuildProgress& progress)
{
    if (conn.is_server()) {
        if (progress)
            progress(0, 1);
        conn.execute("DELETE FROM search_pending");
        search_server_rebuild(conn);
        if (progress)
            progress(1, 1);
        return;
    }
    create_search_index(conn);
    conn.execute("DELETE FROM search_texts");
    conn.execute("DELETE FROM search_pending");

    // A payee or drawer names many drafts: each is folded once.
    std::map<std::int64_t, Folded> payees;
    {
        Statement st = conn.prepare("SELECT id, payee_name FROM payees");
        while (st.step())
            payees[sqlite3_column_int64(st.handle(), 0)] = column_folded(st.handle(), 1);
    }
    std::map<std::int64_t, std::pair<Folded, Folded>> drawers;
    {
        Statement st = conn.prepare("SELECT id, bank_name, drawer_name FROM drawers");
        while (st.step())
            drawers[sqlite3_column_int64(st.handle(), 0)] = {column_folded(st.handle(), 1),
                                                             column_folded(st.handle(), 2)};
    }

    const std::int64_t drafts = std::get<std::int64_t>(conn.query("SELECT count(*) FROM drafts").at(0).at(0));
    // Folding is half the work, the six tables' indexing the other half.
    const std::int64_t total = std::max<std::int64_t>(1, 2 * drafts);
    if (progress)
        progress(0, total);

    Statement put = conn.prepare(
        "INSERT INTO search_texts (id, serial, invoice_number, due_date, payee_name, bank_name, drawer_name) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Statement st = conn.prepare("SELECT id, serial, invoice_number, due_date, payee_id, drawer_id FROM drafts");
    std::int64_t done = 0;
    // Only an integer names a payee or drawer: `p.id = d.payee_id` holds for
    // nothing else.
    auto party_id = [&](int col) -> std::optional<std::int64_t> {
        if (sqlite3_column_type(st.handle(), col) != SQLITE_INTEGER)
            return std::nullopt;
        return sqlite3_column_int64(st.handle(), col);
    };
    while (st.step()) {
        put.bind(1, std::int64_t{sqlite3_column_int64(st.handle(), 0)});
        for (int i = 1; i <= 3; ++i)
            put.bind(i + 1, as_value(column_folded(st.handle(), i)));
        Folded payee, bank, drawer;
        if (const auto id = party_id(4))
            if (const auto it = payees.find(*id); it != payees.end())
                payee = it->second;
        if (const auto id = party_id(5))
            if (const auto it = drawers.find(*id); it != drawers.end())
                std::tie(bank, drawer) = it->second;
        put.bind(5, as_value(payee));
        put.bind(6, as_value(bank));
        put.bind(7, as_value(drawer));
        step_and_reset(put);
        if (progress && ++done % kProgressEvery == 0)
            progress(done, total);
    }

    for (std::size_t i = 0; i < kSearchColumns; ++i) {
        const std::int64_t at = drafts + drafts * static_cast<std::int64_t>(i) / std::int64_t{kSearchColumns};
        if (progress)
            progress(at, total);
        conn.execute(std::string("INSERT INTO ") + kColumns[i].table + " (" + kColumns[i].table +
                     ") VALUES ('rebuild')");
    }
    if (progress)
        progress(total, total);
}

const std::vector<std::string>& search_index_tables()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"search_texts", "search_pending"};
        for (const auto& c : kColumns)
            out.emplace_back(c.table);
        return out;
    }();
    return names;
}

void refresh_search_index(Connection& conn)
{
    if (conn.is_server())
        return refresh_server_search_index(conn);
    if (conn.query("SELECT 1 FROM search_pending LIMIT 1").empty())
        return;
    WriteTransaction tx(conn);
    std::set<std::int64_t> drafts;
    {
        Statement pending = conn.prepare("SELECT kind, id FROM search_pending");
        Statement of_payee = conn.prepare("SELECT id FROM drafts WHERE payee_id = ?1");
        Statement of_drawer = conn.prepare("SELECT id FROM drafts WHERE drawer_id = ?1");
        while (pending.step()) {
            const std::int64_t kind = sqlite3_column_int64(pending.handle(), 0);
            const std::int64_t id = sqlite3_column_int64(pending.handle(), 1);
            if (kind == 0) {
                drafts.insert(id);
                continue;
            }
            Statement& named = kind == 1 ? of_payee : of_drawer;
            named.bind(1, id);
            while (named.step())
                drafts.insert(sqlite3_column_int64(named.handle(), 0));
            sqlite3_reset(named.handle());
        }
    }
    if (drafts.size() > kRebuildAbove) {
        build_search_index(conn);
    } else {
        Reindexer reindexer(conn);
        for (const std::int64_t id : drafts)
            reindexer.reindex(id);
        conn.execute("DELETE FROM search_pending");
    }
    tx.commit();
}

const std::vector<std::string>& server_search_index_sql()
{
    static const std::vector<std::string> sql = make_search_server_sql();
    return sql;
}

const std::vector<std::string>& server_search_index_tables()
{
    static const std::vector<std::string> names = {"search_texts", "search_pending"};
    return names;
}

SearchQuery draft_search_query(std::string_view search, Dialect dialect)
{
    const std::string pattern = "%" + fold_for_search(search) + "%";
    if (dialect == Dialect::postgres) {
        // ESCAPE '': a backslash is a character like any other, as in the
        // file's LIKE.
        std::string sql = "SELECT id FROM search_texts WHERE ";
        for (std::size_t i = 0; i < kSearchColumns; ++i)
            sql += std::string(i ? " OR " : "") + kColumns[i].column + " LIKE ?1 ESCAPE ''";
        return {sql, {pattern}};
    }
    const LiteralRun run = longest_literal_run(pattern, kLookupCharacters);
    std::string sql;
    if (run.length > kLookupCharacters) {
        // The unary plus keeps the whole pattern's test out of the index's
        // lookup, which is by ?2 alone.
        for (const auto& c : kColumns)
            sql += std::string(sql.empty() ? "" : " UNION ") + "SELECT rowid FROM " + c.table + " WHERE " + c.column +
                   " LIKE ?2 AND +" + c.column + " LIKE ?1";
        return {sql, {pattern, "%" + run.tail + "%"}};
    }
    if (run.length >= 3) {
        for (const auto& c : kColumns)
            sql += std::string(sql.empty() ? "" : " UNION ") + "SELECT rowid FROM " + c.table + " WHERE " + c.column +
                   " LIKE ?1";
    } else {
        sql = "SELECT id FROM search_texts WHERE ";
        for (std::size_t i = 0; i < kSearchColumns; ++i)
            sql += std::string(i ? " OR " : "") + kColumns[i].column + " LIKE ?1";
    }
    return {sql, {pattern}};
}

SearchQuery draft_search_newest_first(std::string_view search, Dialect dialect)
{
    // Each of the UNION's lookups yields its ids newest first as it finds
    // them, and SQLite merges them as they come; the scan of a short text
    // runs down the ids too.
    SearchQuery q = draft_search_query(search, dialect);
    q.sql += " ORDER BY 1 DESC";
    return q;
}

}  // namespace bank_draft
