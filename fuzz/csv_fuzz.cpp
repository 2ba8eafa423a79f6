// The CSV writer on a draft whose texts are the input: the file must read
// back, field by field, as the stored values, formula texts defused. An
// input of odd length stores the purpose as the amount too, as a foreign
// register may hold a text there: it must come out as defused text.
#include "app_paths.h"
#include "fuzz_support.h"
#include "reports/csv_export.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "store/schema.h"
#include "store/value.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

using namespace bank_draft;

namespace {

// A plain CSV reader: quoted fields with doubled quotes, records ended by CR LF.
std::vector<std::vector<std::string>> read_csv(const std::string& text)
{
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = records.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            records.emplace_back(1);
        } else {
            field += c;
        }
    }
    records.pop_back();  // after the last CR LF
    return records;
}

bool formula_like(const std::string& s) { return !s.empty() && std::string("=+-@\t\r").find(s[0]) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzz::reset_app_dir();
        init_db(DB_PATH);
        return true;
    }();
    (void)ready;

    // The input cut at NUL bytes gives the texts, in the order below.
    std::array<std::string, 19> t;
    std::size_t k = 0;
    for (std::size_t i = 0; i < size && k < t.size(); ++i) {
        if (data[i] == 0)
            ++k;
        else
            t[k] += static_cast<char>(data[i]);
    }
    const double number = (static_cast<double>(size) - 50.0) / 8.0;
    const Value amount = size % 2 == 1 ? Value{t[12]} : Value{number};

    Connection conn(DB_PATH);
    {
        Transaction tx(conn);
        conn.execute("DELETE FROM drafts");
        conn.execute("DELETE FROM payees");
        conn.execute("DELETE FROM drawers");
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {t[0], t[1]});
        const auto payee = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drawers (drawer_name, address, location, bank_name, bank_address, account_number, currency) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {t[2], t[3], t[4], t[5], t[6], t[7], t[8]});
        const auto drawer = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drafts (serial, date, due_date, payee_id, drawer_id, amount, purpose, status, created_at, "
            "updated_at, invoice_date, invoice_number, observation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t[9], t[10], t[11], payee, drawer, amount, t[12], t[13], t[14], t[15], t[16], t[17], t[18]});
        tx.commit();
    }
    std::ostringstream out;
    fuzz::check(write_drafts_csv(conn, out) == 1, "one draft written");
    const auto records = read_csv(out.str());
    fuzz::check(records.size() == 2, "a header and one record");
    fuzz::check(records[1].size() == DraftView::KEYS.size(), "every field of the record");

    const std::array<std::pair<const char*, const std::string*>, 19> stored = {{
        {"payee_name", &t[0]}, {"payee_address", &t[1]}, {"drawer_name", &t[2]}, {"drawer_address", &t[3]},
        {"location", &t[4]}, {"bank_name", &t[5]}, {"bank_address", &t[6]}, {"account_number", &t[7]},
        {"currency", &t[8]}, {"serial", &t[9]}, {"date", &t[10]}, {"due_date", &t[11]}, {"purpose", &t[12]},
        {"status", &t[13]}, {"created_at", &t[14]}, {"updated_at", &t[15]}, {"invoice_date", &t[16]},
        {"invoice_number", &t[17]}, {"observation", &t[18]},
    }};
    for (const auto& [key, value] : stored) {
        const std::string& got = records[1][*DraftView::index_of(key)];
        fuzz::check(got == (formula_like(*value) ? "'" + *value : *value), key);
    }
    const std::string& amount_text = records[1][*DraftView::index_of("amount")];
    // The column's affinity turns a text that reads as a number into one.
    const auto kept = conn.query("SELECT typeof(amount), amount FROM drafts").at(0);
    const double kept_number = value_number(kept.at(1));
    if (value_text(kept.at(0)) == "text" || !std::isfinite(kept_number)) {
        const std::string text = value_text(kept.at(1));
        fuzz::check(amount_text == (formula_like(text) ? "'" + text : text), "an amount that is no number is text");
    } else {
        fuzz::check(std::strtod(amount_text.c_str(), nullptr) == kept_number, "the amount is written as a number");
    }
    return 0;
}
