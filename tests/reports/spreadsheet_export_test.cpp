/*
 * Exports a register to a workbook and compares what an independent reader finds in it with the
 * values that were stored. The reader is a Python script run as a child process; read_back parses
 * the JSON it prints, and the small cell helpers build expected cells in that same form. The
 * fixture points TMPDIR at an empty folder for the length of a test, which lets the tests check
 * that no scratch file stays behind after a success or a failure. Failed exports must also name
 * the path and leave what was there before as it was.
 */
#include "app_paths.h"
#include "report_db.h"

#include "errors.h"
#include "reports/spreadsheet_export.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bank_draft::testing {
namespace {

using nlohmann::json;

// The workbook as a spreadsheet program reads it, through openpyxl.
json read_back(const std::string& path)
{
    const std::string script = std::string(VELMORA_TEST_DATA_DIR) + "/../reports/read_xlsx.py";
    // popen hands the command to a shell, which splits at spaces, so the script and the workbook
    // path are each put in quotes.
    const std::string command = std::string(VELMORA_PYTHON3) + " '" + script + "' '" + path + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    // The output can be longer than the buffer and is gathered in pieces. Reading to the end
    // before pclose matters: a child blocked on a full pipe would never exit.
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    // pclose waits for the script and gives its exit status. A failure is recorded with the
    // command, and parse then throws if the output is not complete JSON.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return json::parse(out);
}

// The number format is part of the comparison, so a cell with the right value but the wrong format
// still fails.
json cell(const char* type, json value, const char* format = "General")
{
    return {{"type", type}, {"value", std::move(value)}, {"format", format}};
}
// A cell with nothing in it has a null type, which tells it apart from a text cell that holds an
// empty string.
json empty() { return {{"type", nullptr}, {"value", nullptr}, {"format", "General"}}; }
json text(const char* v) { return cell("s", v); }
json number(double v) { return cell("n", v); }
// Same cell type as number(); only the format with three decimals sets an amount apart from an id.
json amount(double v) { return cell("n", v, "#,##0.000"); }
// The value is compared in ISO form as the script prints it, while the format is the day-first one
// a user sees.
json date(const char* iso) { return cell("d", iso, "dd/mm/yyyy"); }
json moment(const char* iso) { return cell("d", iso, "dd/mm/yyyy hh:mm:ss"); }

class SpreadsheetExportTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // The library's scratch files go here, so that none may be left behind unseen.
        scratch_ = dir.file("scratch");
        std::filesystem::create_directory(scratch_);
        // Copied into a string because the pointer getenv returns may not survive the setenv that
        // follows. An unset TMPDIR is kept as an empty string, which TearDown reads as "unset it
        // again".
        old_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", scratch_.c_str(), 1);
    }
    // The environment belongs to the whole process, so without this a later test would inherit the
    // scratch folder of a finished one.
    void TearDown() override
    {
        if (old_tmpdir_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        ReportDbTest::TearDown();
    }
    bool scratch_is_empty() const { return std::filesystem::is_empty(scratch_); }

    std::string scratch_, old_tmpdir_;
};

TEST_P(SpreadsheetExportTest, EveryValueComesBackWithItsType)
{
    // The address starts with "=" to show that such a text is stored as text: read back as a
    // formula, its cell would not have type "s".
    const auto payee = add_payee("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale", "=HYPERLINK(\"http://x\")");
    const auto drawer = add_drawer("Ben Ali");
    {
        Connection conn(DB_PATH);
        // Twenty digits with leading zeros: as a number the cell would lose the zeros and the last
        // digits.
        conn.execute("UPDATE drawers SET account_number = '00012345678901234567' WHERE id = ?", {id(drawer)});
        // A draft with every column filled. 29/02/2024 exists and becomes a date cell; 31/02/2024
        // and the time 25:00:00 do not, and must come back as the text they were.
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, invoice_date, invoice_number, "
            "purpose, observation, status, created_at, updated_at) VALUES "
            "('BD-20240115093005', '15/01/2024', ?, ?, 1234567.5, '29/02/2024', '31/02/2024', '0042', "
            "'Goods, March', 'line one\nline two', 'Pay\u00e9e', '15/01/2024 09:30:05', '15/01/2024 25:00:00')",
            {id(payee), id(drawer)});
        // Text where a number or a date is expected, and bytes that are not
        // UTF-8; a server holds neither, but an infinite amount and the
        // character that stands for such bytes.
        conn.execute(std::string("INSERT INTO drafts (serial, date, due_date, amount, purpose, status) VALUES "
                                 "('+33', '2024-01-15', '1/2/2024', ") +
                     (on_server() ? "'Infinity', 'A\uFFFDB'" : "'=1+1', X'41FF42'") + ", 'Active')");
    }
    add_draft({}, {});  // nothing but a serial and a status

    const std::string path = dir.file(SPREADSHEET_FILE_NAME);
    // The count returned is of drafts only; the payee and the drawer on the other sheets are not
    // in it.
    EXPECT_EQ(export_spreadsheet(DB_PATH, path), 3u);
    const json book = read_back(path);
    ASSERT_EQ(book["sheets"].size(), 3u);

    const json& drafts = book["sheets"][0];
    EXPECT_EQ(drafts["name"], "Drafts");
    // One heading row and three drafts.
    ASSERT_EQ(drafts["rows"].size(), 4u);
    const json& head = drafts["rows"][0];
    EXPECT_EQ(head[0]["value"], "ID");
    EXPECT_EQ(head[6]["value"], "Amount");
    EXPECT_EQ(head[20]["value"], "Observation");
    const json first = json::array({
        number(1),
        text("BD-20240115093005"),
        date("2024-01-15T00:00:00"),
        date("2024-02-29T00:00:00"),
        text("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"),
        text("=HYPERLINK(\"http://x\")"),
        amount(1234567.5),
        text("TND"),
        text("BNA"),
        text("Av. Bourguiba"),
        text("00012345678901234567"),
        text("Ben Ali"),
        text("Rue 1"),
        text("Tunis"),
        text("Goods, March"),
        text("Pay\u00e9e"),
        moment("2024-01-15T09:30:05"),
        text("15/01/2024 25:00:00"),
        text("31/02/2024"),
        text("0042"),
        text("line one\nline two"),
    });
    // Whole rows are compared, so a missing, extra or swapped column fails too: 21 cells, index 0
    // to 20, as in the headings.
    EXPECT_EQ(drafts["rows"][1], first);
    const json second = json::array({
        number(2),        text("+33"), text("2024-01-15"),
        text("1/2/2024"), empty(),     empty(),
        text(on_server() ? "inf" : "=1+1"), empty(), empty(),
        empty(),          empty(),     empty(),
        empty(),          empty(),     text("A\uFFFDB"),
        text("Active"),   empty(),     empty(),
        empty(),          empty(),     empty(),
    });
    // Only dates written dd/mm/yyyy become date cells, so "2024-01-15" and "1/2/2024" stay text,
    // as does an amount that is not a finite number. The lone byte FF in the purpose becomes
    // U+FFFD.
    EXPECT_EQ(drafts["rows"][2], second);
    EXPECT_EQ(drafts["rows"][3][0], number(3));
    // A missing amount leaves the cell empty instead of writing 0.
    EXPECT_EQ(drafts["rows"][3][6], empty());

    const json& payees = book["sheets"][1];
    EXPECT_EQ(payees["name"], "Payees");
    EXPECT_EQ(
        payees["rows"],
        json::array({
            json::array({text("ID"), text("Payee Name"), text("Address")}),
            json::array({number(1), text("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"), text("=HYPERLINK(\"http://x\")")}),
        }));
    const json& drawers = book["sheets"][2];
    EXPECT_EQ(drawers["name"], "Drawers");
    EXPECT_EQ(drawers["rows"][1], json::array({number(1), text("Ben Ali"), text("Rue 1"), text("Tunis"), text("BNA"),
                                               text("Av. Bourguiba"), text("00012345678901234567"), text("TND")}));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_P(SpreadsheetExportTest, HeadingsAndSheetsFollowTheLanguage)
{
    apply_language("fr");
    const std::string path = dir.file(SPREADSHEET_FILE_NAME);
    // With no drafts the count is 0, yet the workbook still has its three sheets and their
    // headings.
    EXPECT_EQ(export_spreadsheet(DB_PATH, path), 0u);
    const json book = read_back(path);
    ASSERT_EQ(book["sheets"].size(), 3u);
    EXPECT_EQ(book["sheets"][0]["name"], "Traites");
    EXPECT_EQ(book["sheets"][0]["rows"][0][6]["value"], "Montant");
    EXPECT_EQ(book["sheets"][1]["name"], "Beneficiaires");
    EXPECT_EQ(book["sheets"][2]["name"], "Tireurs");
    // The currency is the last of the drawers' eight columns, hence index 7.
    EXPECT_EQ(book["sheets"][2]["rows"][0][7]["value"], "Devise");
}

TEST_P(SpreadsheetExportTest, AFailureLeavesNoPartialFileAndSaysWhy)
{
    add_draft(txt("10/03/2024"), num(1));
    // A folder in the way of the file, and a folder that does not exist.
    const std::string blocked = dir.file("blocked.xlsx");
    std::filesystem::create_directory(blocked);
    const std::string missing = dir.file("no/such/book.xlsx");
    for (const auto& path : {blocked, missing}) {
        try {
            export_spreadsheet(DB_PATH, path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const Error& e) {
            // The message has to name the path asked for, not just the reason.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    // The folder in the way is neither removed nor replaced, and the missing parent folders are
    // not created.
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
    EXPECT_TRUE(scratch_is_empty());

    // A text longer than a cell may hold fails halfway through the drafts:
    // the previous workbook stays as it was.
    const std::string path = dir.file(SPREADSHEET_FILE_NAME);
    dir.write(SPREADSHEET_FILE_NAME, "previous workbook");
    {
        Connection conn(DB_PATH);
        // An xlsx cell holds at most 32,767 characters, so 40,000 cannot be written. The UPDATE
        // needs no WHERE: the register has one draft.
        conn.execute("UPDATE drafts SET purpose = ?", {std::string(40000, 'x')});
    }
    try {
        export_spreadsheet(DB_PATH, path);
        ADD_FAILURE() << "no error for a text past the cell limit";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // Writing straight into the target would have destroyed these bytes before the error came up.
    EXPECT_EQ(dir.read(SPREADSHEET_FILE_NAME), "previous workbook");
    EXPECT_TRUE(scratch_is_empty());
}

// TEST_P only describes tests; they run once this line has given the fixture its parameters.
VELMORA_REPORTS_ON_BOTH_STORES(SpreadsheetExportTest);

}  // namespace
}  // namespace bank_draft::testing
