#include "list_sort_keys.h"

#include "records/collation_key.h"
#include "records/due_dates.h"
#include "status_text.h"
#include "store/database.h"
#include "store/value.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bank_draft {
namespace {
std::string date_sort_key(const CollationKeys& collator, std::string_view text);
}  // namespace

struct SortTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Texts already keyed. A payee, a drawer or a status is shared by thousands of
// drafts; a serial is not, so the memo stops growing at a bound rather than
// holding a million keys.
class SortKeyMemo {
public:
    template <typename Make>
    const std::string& get(std::string_view text, Make make)
    {
        if (auto it = keys_.find(text); it != keys_.end())
            return it->second;
        if (keys_.size() < kMaxTexts)
            return keys_.emplace(std::string(text), make(text)).first->second;
        spare_ = make(text);
        return spare_;
    }

private:
    static constexpr std::size_t kMaxTexts = 1 << 14;
    std::unordered_map<std::string, std::string, SortTextHash, std::equal_to<>> keys_;
    std::string spare_;
};

struct SortKeys {
    explicit SortKeys(const std::string& language) : collator(language) {}
    const std::string& text_key(std::string_view text)
    {
        return texts.get(text, [&](std::string_view t) { return collator.key(t); });
    }
    const std::string& date_key(std::string_view text)
    {
        return dates.get(text, [&](std::string_view t) { return date_sort_key(collator, t); });
    }
    const std::string& status_key(std::string_view text)
    {
        return statuses.get(text, [&](std::string_view t) { return collator.key(status_in_language(t)); });
    }
    CollationKeys collator;
    SortKeyMemo texts, dates, statuses;
    std::string scratch;
};

namespace {

// Each function holds the state, so that SQLite frees it with the last of
// them: when they are registered again, or when the connection closes.
struct SortKeyHolder {
    std::shared_ptr<SortKeys> keys;
};

SortKeys& sort_keys_of(sqlite3_context* ctx) { return *static_cast<SortKeyHolder*>(sqlite3_user_data(ctx))->keys; }

void free_sort_keys(void* p) { delete static_cast<SortKeyHolder*>(p); }

// The value as the list's row reads it (RowScan::text).
std::string_view sort_list_text(sqlite3_value* v, std::string& scratch)
{
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            scratch = value_text(Value{static_cast<std::int64_t>(sqlite3_value_int64(v))});
            return scratch;
        case SQLITE_FLOAT:
            scratch = value_text(Value{sqlite3_value_double(v)});
            return scratch;
        default: {
            const void* p = sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
        }
    }
}

void sort_result_blob(sqlite3_context* ctx, const std::string& key)
{
    sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void sql_text_key(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SortKeys& k = sort_keys_of(ctx);
    const std::string_view text = sort_list_text(argv[0], k.scratch);
    sort_result_blob(ctx, k.text_key(text));
}

// A real date: 0 then its day as eight big-endian bytes, sign bit flipped so
// that bytes compare as the numbers do. Anything else: 1 then its collation key.
std::string date_sort_key(const CollationKeys& collator, std::string_view text)
{
    if (const auto day = read_due_date(text)) {
        const auto n = static_cast<std::uint64_t>(day->time_since_epoch().count()) ^ (std::uint64_t{1} << 63);
        std::string key(9, '\0');
        for (int i = 0; i < 8; ++i)
            key[static_cast<std::size_t>(8 - i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return key;
    }
    return '\1' + collator.key(text);
}

void sql_date_key(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SortKeys& k = sort_keys_of(ctx);
    const std::string_view text = sort_list_text(argv[0], k.scratch);
    sort_result_blob(ctx, k.date_key(text));
}

void sql_status_key(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SortKeys& k = sort_keys_of(ctx);
    const std::string_view text = sort_list_text(argv[0], k.scratch);
    sort_result_blob(ctx, k.status_key(text));
}

// As RowScan::amount reads it, NaN put below every number: SQLite has no NaN.
void sql_amount_key(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            d = sqlite3_value_double(argv[0]);
            if (!std::isfinite(d))
                d = -std::numeric_limits<double>::infinity();
            break;
        default:
            d = -std::numeric_limits<double>::infinity();
    }
    sqlite3_result_double(ctx, d);
}

}  // namespace

ListSortKeys::ListSortKeys(const std::string& language) : keys_(std::make_shared<SortKeys>(language)) {}

ListSortKeys::~ListSortKeys() = default;

const std::string& ListSortKeys::text_key(std::string_view text) { return keys_->text_key(text); }

const std::string& ListSortKeys::date_key(std::string_view text) { return keys_->date_key(text); }

const std::string& ListSortKeys::status_key(std::string_view text) { return keys_->status_key(text); }

double ListSortKeys::amount_key(double amount)
{
    return std::isfinite(amount) ? amount : -std::numeric_limits<double>::infinity();
}

void register_list_sort_keys(Connection& conn, const std::string& language)
{
    const auto keys = std::make_shared<SortKeys>(language);
    // Deterministic so that SQLite may compute a row's key once; direct-only
    // so that no trigger or view can come to depend on them.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    const struct {
        const char* name;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    } functions[] = {
        {"list_text_key", sql_text_key},
        {"list_date_key", sql_date_key},
        {"list_status_key", sql_status_key},
        {"list_amount_key", sql_amount_key},
    };
    for (const auto& f : functions) {
        // On failure too SQLite hands the holder to free_sort_keys.
        const int rc = sqlite3_create_function_v2(conn.handle(), f.name, 1, flags, new SortKeyHolder{keys}, f.function,
                                                  nullptr, nullptr, free_sort_keys);
        if (rc != SQLITE_OK)
            throw_db_error(conn.handle(), rc);
    }
}

}  // namespace bank_draft
