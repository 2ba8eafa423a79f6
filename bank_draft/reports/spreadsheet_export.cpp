/*
 * Copies the register into a three-sheet .xlsx workbook and puts it at the asked path in one
 * replacement. The scans read under one snapshot; Workbook::sheet() pulls their rows one at a time
 * and hands each value to cell(), which picks a number, a date or a plain string by the kind its
 * column declares. The library writes to a scratch file, whose bytes are read back after close()
 * and given to the atomic write. Library errors pass through fail(), which names the user's path
 * rather than the scratch one. Column tables and scans are matched by position alone.
 */
#include "spreadsheet_export.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "draft_rows.h"
#include "errors.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "store/row_scan.h"
#include "translations.h"

#include <xlsxwriter.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace bank_draft {

namespace {

// How a column's stored values become cells.
enum class Cell { integer, amount, date, moment, text };

// One column of a sheet. Its place in the table is both the column written and the column read
// from the scan, so a column added here needs its counterpart at the same place in the query.
struct Column {
    std::string_view heading_key;
    Cell cell;
    // In the library's column units, each about one character of the default font.
    double width;
};

// The drafts' columns, in DraftView::KEYS order.
constexpr std::array<Column, 21> DRAFT_COLUMNS = {{
    {"hdr_id", Cell::integer, 8},
    {"hdr_serial", Cell::text, 20},
    {"hdr_date", Cell::date, 12},
    {"hdr_due_date", Cell::date, 12},
    {"hdr_payee", Cell::text, 28},
    {"export_hdr_payee_address", Cell::text, 28},
    {"hdr_amount", Cell::amount, 16},
    {"hdr_currency", Cell::text, 9},
    {"hdr_bank", Cell::text, 20},
    {"drawer_hdr_bank_address", Cell::text, 28},
    {"drawer_hdr_account", Cell::text, 24},
    {"hdr_drawer", Cell::text, 28},
    {"export_hdr_drawer_address", Cell::text, 28},
    {"drawer_hdr_location", Cell::text, 16},
    {"export_hdr_purpose", Cell::text, 28},
    {"hdr_status", Cell::text, 12},
    {"export_hdr_created_at", Cell::moment, 20},
    {"export_hdr_updated_at", Cell::moment, 20},
    {"hdr_invoice_date", Cell::date, 12},
    {"hdr_invoice_number", Cell::text, 16},
    {"export_hdr_observation", Cell::text, 28},
}};

// Same order as the payees' SELECT in write_spreadsheet.
constexpr std::array<Column, 3> PAYEE_COLUMNS = {{
    {"payee_hdr_id", Cell::integer, 8},
    {"payee_hdr_name", Cell::text, 32},
    {"payee_hdr_address", Cell::text, 40},
}};

// Same order as the drawers' SELECT in write_spreadsheet. Swapping two text columns on one side
// alone would put values under the wrong heading without any error.
constexpr std::array<Column, 8> DRAWER_COLUMNS = {{
    {"drawer_hdr_id", Cell::integer, 8},
    {"drawer_hdr_name", Cell::text, 28},
    {"drawer_hdr_address", Cell::text, 28},
    {"drawer_hdr_location", Cell::text, 16},
    {"drawer_hdr_bank", Cell::text, 20},
    {"drawer_hdr_bank_address", Cell::text, 28},
    {"drawer_hdr_account", Cell::text, 24},
    {"drawer_hdr_currency", Cell::text, 9},
}};

// Two or four ASCII digits at `at`, as a number.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t n)
{
    int v = 0;
    // The caller has made sure that at + n lies within the text; nothing here tests it. For "07",
    // v goes from 0 to 7.
    for (std::size_t i = at; i < at + n; ++i) {
        // Signs and blanks are refused too, so "+7" or " 7" is no number here.
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// A stored date dd/mm/yyyy, or a moment dd/mm/yyyy hh:mm:ss, that names a
// real calendar day and time; none for anything else, which stays text.
std::optional<lxw_datetime> read_stored(std::string_view text, bool moment)
{
    // The length is tested first, so that every fixed position read below exists. An unpadded date
    // such as 1/2/2024 stops here and stays text.
    if (text.size() != (moment ? 19u : 10u) || text[2] != '/' || text[5] != '/')
        return std::nullopt;
    const auto d = digits(text, 0, 2), m = digits(text, 3, 2), y = digits(text, 6, 4);
    if (!d || !m || !y || *y < 1900)  // spreadsheets count days from 1900
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(*y), std::chrono::month(unsigned(*m)),
                                          std::chrono::day(unsigned(*d))};
    // Refuses what the digits alone let through: 31/02/2024, month 13, day 00, or 29/02 outside a
    // leap year.
    if (!day.ok())
        return std::nullopt;
    lxw_datetime out{*y, *m, *d, 0, 0, 0};
    if (moment) {
        // Separators at 10, 13 and 16 leave the three pairs of digits at 11, 14 and 17.
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
            return std::nullopt;
        const auto hh = digits(text, 11, 2), mm = digits(text, 14, 2), ss = digits(text, 17, 2);
        if (!hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59)
            return std::nullopt;
        out.hour = *hh;
        out.min = *mm;
        out.sec = *ss;
    }
    return out;
}

// The text as a workbook can hold it: valid UTF-8 without NUL, every other
// byte sequence replaced by U+FFFD. A register file may hold anything.
std::string clean_utf8(std::string_view in)
{
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        // n is the length the lead byte announces and cp the code point gathered so far. n stays 0
        // for a byte that cannot lead: NUL, 0x80 to 0xC1, and 0xF5 upwards.
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c >= 0x01 && c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        }
        // The length test must come before the loop, which reads up to n - 1 bytes past i.
        bool ok = n > 0 && i + n <= in.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            ok = (cc & 0xC0) == 0x80;
            // Each continuation byte adds six bits. For C3 A9, cp starts as 3 and becomes 3 * 64 +
            // 41 = 233, which is U+00E9.
            cp = cp << 6 | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        ok = ok && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
             !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(in.substr(i, n));
            i += n;
        } else {
            out.append(REPLACEMENT);
            // Moves on by one byte, not n, so that a good character after a broken sequence is
            // kept: E2 82 41 gives two replacements, then "A".
            ++i;
        }
    }
    return out;
}

// Deletes the workbook's scratch file whatever happens.
struct ScratchFile {
    std::string path;
    ~ScratchFile()
    {
        // The error code form does not throw on a failed removal, which matters in a destructor
        // that may run while an Error is on its way. A file that was never made is no error
        // either.
        std::error_code ec;
        std::filesystem::remove(fs_path(path), ec);
    }
};

std::string scratch_path()
{
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = std::filesystem::current_path();
    std::random_device rd;
    // Two random draws make it unlikely that exports running at once pick the same name.
    const auto tag = std::to_string(rd()) + std::to_string(rd());
    return (dir / ("velmora-export-" + tag + ".xlsx")).string();
}

// A scan as the rows of a sheet.
struct ScanRows {
    // row() returns the scan itself, so the values it gives are those of the row next() last
    // reached.
    RowScan scan;
    bool next() { return scan.next(); }
    RowScan& row() { return scan; }
};

// Owns the library's workbook from the constructor until close() or the destructor. `file` is
// where the library writes, `target` the path shown in errors. Sheets are filled one after the
// other, then close() is called once.
class Workbook {
public:
    Workbook(const std::string& file, const std::string& target) : target_(target)
    {
        lxw_workbook_options options{};
        // In this mode a row can no longer be changed once a later one is begun, so sheet() must
        // go down the rows in order.
        options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
        book_ = workbook_new_opt(file.c_str(), &options);
        if (!book_)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        // The formats belong to the workbook and are freed with it.
        heading_ = workbook_add_format(book_);
        format_set_bold(heading_);
        amount_ = workbook_add_format(book_);
        format_set_num_format(amount_, "#,##0.000");
        date_ = workbook_add_format(book_);
        format_set_num_format(date_, "dd/mm/yyyy");
        moment_ = workbook_add_format(book_);
        format_set_num_format(moment_, "dd/mm/yyyy hh:mm:ss");
    }
    ~Workbook()
    {
        // Reached with a workbook only when an error came before close(); nothing is then written
        // out as a finished file.
        if (book_)
            lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // `rows` has next() and row(), as DraftRows and ScanRows.
    template <std::size_t N, typename Rows>
    std::size_t sheet(const char* name_key, const std::array<Column, N>& columns, Rows& rows)
    {
        lxw_worksheet* ws = workbook_add_worksheet(book_, t(name_key).c_str());
        if (!ws)
            fail(LXW_ERROR_SHEETNAME_ALREADY_USED);
        // Row 0 holds the headings, which stay in view when the sheet is scrolled; the data starts
        // at row 1.
        for (std::size_t c = 0; c < N; ++c) {
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columns[c].width, nullptr));
            check(worksheet_write_string(ws, 0, lxw_col_t(c), clean_utf8(t(columns[c].heading_key)).c_str(), heading_));
        }
        worksheet_freeze_panes(ws, 1, 0);
        lxw_row_t row = 0;
        while (rows.next()) {
            ++row;
            for (std::size_t c = 0; c < N; ++c)
                cell(ws, row, lxw_col_t(c), columns[c].cell, rows.row(), int(c));
        }
        // As the headings take row 0, the index of the last row is also the number of data rows, 0
        // for an empty scan.
        return row;
    }

    // Writes the file; the workbook is spent afterwards.
    void close()
    {
        const lxw_error err = workbook_close(book_);
        // workbook_close frees the workbook even when it fails. The pointer is cleared before
        // check() can throw, or the destructor would free it a second time.
        book_ = nullptr;
        check(err);
    }

private:
    void cell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, Cell kind, RowScan& scan, int c)
    {
        if (scan.is_null(c))
            return;  // no value: an empty cell
        // A value that fits its column's kind returns from its case. One that does not breaks out
        // to the string write at the end, so that it shows as text instead of being lost.
        switch (kind) {
            case Cell::integer:
                if (const auto id = scan.integer(c))
                    return check(worksheet_write_number(ws, row, col, double(*id), nullptr));
                break;
            case Cell::amount:
                if (const double a = scan.amount(c); !std::isnan(a))
                    return check(worksheet_write_number(ws, row, col, a, amount_));
                break;
            case Cell::date:
            case Cell::moment:
                // A number stored in a date column is not read as a day count; it goes out as
                // text.
                if (scan.is_text(c)) {
                    if (auto when = read_stored(scan.text(c), kind == Cell::moment))
                        return check(
                            worksheet_write_datetime(ws, row, col, &*when, kind == Cell::moment ? moment_ : date_));
                }
                break;
            case Cell::text:
                break;
        }
        // clean_utf8 has removed any NUL, so c_str() does not cut the text short.
        check(worksheet_write_string(ws, row, col, clean_utf8(scan.text(c)).c_str(), nullptr));
    }

    // Any library error ends the export. A sheet past 1,048,576 rows or a cell text past 32,767
    // characters therefore throws instead of dropping data.
    void check(lxw_error err)
    {
        if (err != LXW_NO_ERROR)
            fail(err);
    }

    [[noreturn]] void fail(lxw_error err)
    {
        throw Error(t("export_xlsx_failed", {{"path", target_}, {"reason", std::string(lxw_strerror(err))}}));
    }

    std::string target_;
    lxw_workbook* book_ = nullptr;
    lxw_format *heading_ = nullptr, *amount_ = nullptr, *date_ = nullptr, *moment_ = nullptr;
};

}  // namespace

std::size_t write_spreadsheet(Connection& conn, const std::string& path)
{
    // The library writes a file of its own choosing; it is put in place by
    // the atomic write, so that a failure leaves the previous file as it was.
    ScratchFile scratch{scratch_path()};
    std::size_t drafts = 0;
    {
        // Declared after `scratch`, so the workbook is released before the scratch file is
        // deleted, on an error as well.
        Workbook book(scratch.path, path);
        const OneStateRead snapshot(conn);  // the three sheets from one state of the register
        {
            // Each scan has a block of its own and so ends before the next begins, and before the
            // snapshot does.
            DraftRows rows(conn);
            drafts = book.sheet("export_sheet_drafts", DRAFT_COLUMNS, rows);
        }
        {
            ScanRows rows{RowScan(conn, "SELECT id, payee_name, address FROM payees ORDER BY id")};
            book.sheet("export_sheet_payees", PAYEE_COLUMNS, rows);
        }
        {
            ScanRows rows{RowScan(conn,
                                  "SELECT id, drawer_name, address, location, bank_name, bank_address, account_number, "
                                  "currency FROM drawers ORDER BY id")};
            book.sheet("export_sheet_drawers", DRAWER_COLUMNS, rows);
        }
        // The file is complete only after this call, so reading it back has to wait until here.
        book.close();
    }
    std::ifstream in(fs_path(scratch.path), std::ios::binary);
    if (!in)
        throw Error(t("export_xlsx_failed",
                      {{"path", path}, {"reason", std::string(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE))}}));
    // The whole workbook is held in memory here. The extra parentheses keep the line from being
    // parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_file_atomically(path, [&](std::ostream& out) { out.write(bytes.data(), std::streamsize(bytes.size())); });
    return drafts;
}

std::size_t export_spreadsheet(const std::string& db_path, const std::string& path)
{
    Connection conn(db_path);
    return write_spreadsheet(conn, path);
}

}  // namespace bank_draft
