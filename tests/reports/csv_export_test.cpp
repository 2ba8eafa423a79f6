#include "app_paths.h"
#include "report_db.h"

#include "errors.h"
#include "atomic_file.h"
#include "query_cancel.h"
#include "reports/csv_export.h"
#include "reports/draft_rows.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

namespace bank_draft::testing {
namespace {

// The 21 columns in their fixed order. Records end with CR and LF as the header does, so the
// expected texts below can simply be appended to it.
const std::string HEADER =
    "id,serial,date,due_date,payee_name,payee_address,amount,currency,bank_name,bank_address,account_number,"
    "drawer_name,drawer_address,location,purpose,status,created_at,updated_at,invoice_date,invoice_number,"
    "observation\r\n";

// Commas, quotes, CR and LF force quoting, and inner quotes are doubled. Padding is kept as it is,
// and a semicolon needs no quotes because only the comma separates fields.
TEST(CsvField, QuotesOnlyWhatNeedsIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {" padded ", " padded "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"semi;colon", "semi;colon"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(csv_field(in), out) << in;
}

// Texts a spreadsheet would run as formulas are shown as text instead.
TEST(CsvTextField, DefusesFormulasAndKeepsOtherTexts)
{
    // Only the very first character decides, so " =padded" and "a=b" stay unchanged. The
    // apostrophe is put in front before the quoting rules apply: "=1,2" becomes '=1,2 and is then
    // quoted for its comma.
    const std::pair<const char*, const char*> cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"+1+2", "'+1+2"},
        {"-2+3", "'-2+3"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"=1,2", "\"'=1,2\""},
        {"a=b", "a=b"},
        {" =padded", " =padded"},
        {"'quoted", "'quoted"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(csv_text_field(in), out) << in;
}

class CsvExportTest : public ReportDbTest {
protected:
    // Each call opens its own connection and so reads what is stored at that moment. The record
    // count is handed out only when a pointer is given.
    std::string export_text(std::size_t* n = nullptr)
    {
        Connection conn(DB_PATH);
        std::ostringstream out;
        auto count = write_drafts_csv(conn, out);
        if (n)
            *n = count;
        return out.str();
    }
};

TEST_P(CsvExportTest, EmptyRegisterWritesTheHeaderAlone)
{
    std::size_t n = 99;
    EXPECT_EQ(export_text(&n), HEADER);
    EXPECT_EQ(n, 0u);
}

TEST_P(CsvExportTest, RecordsHoldStoredValuesInBothLanguages)
{
    auto payee = add_payee("Société Générale", "1, rue \"Neuve\"");
    auto drawer = add_drawer("Ben Ali");
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, invoice_date, invoice_number, "
            "purpose, observation, status, created_at, updated_at) VALUES "
            "('BD-20240115093005', '15/01/2024', ?, ?, 1500, '15/03/2024', '10/01/2024', 'F-12', "
            "'Goods, March', 'line one\nline two', 'Payée', '15/01/2024 09:30:05', '15/01/2024 09:30:05')",
            {id(payee), id(drawer)});
    }
    add_draft(txt("x"), num(1234.5));  // no payee, no drawer
    add_draft({}, num(1e16));
    add_draft({}, num(0.0));
    add_draft({}, {});
    const std::string expected =
        HEADER +
        "1,BD-20240115093005,15/01/2024,15/03/2024,Société Générale,\"1, rue \"\"Neuve\"\"\",1500.0,TND,BNA,"
        "Av. Bourguiba,12345678901234567890,Ben Ali,Rue 1,Tunis,\"Goods, March\",Payée,15/01/2024 09:30:05,"
        "15/01/2024 09:30:05,10/01/2024,F-12,\"line one\nline two\"\r\n"
        "2,BD-1,,x,,,1234.5,,,,,,,,,Active,,,,,\r\n"
        "3,BD-2,,,,,1e+16,,,,,,,,,Active,,,,,\r\n"
        "4,BD-3,,,,,0.0,,,,,,,,,Active,,,,,\r\n"
        "5,BD-4,,,,,,,,,,,,,,Active,,,,,\r\n";
    std::size_t n = 0;
    EXPECT_EQ(export_text(&n), expected);
    EXPECT_EQ(n, 5u);
    apply_language("fr");
    EXPECT_EQ(export_text(), expected);
    // UTF-8 as stored, no byte-order mark.
    EXPECT_NE(expected.rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_P(CsvExportTest, FormulaTextsAreDefusedButNumbersStayNumbers)
{
    auto payee = add_payee("=HYPERLINK(\"http://x\")", "@SUM(A1)");
    add_draft(txt("-01/02/2024"), num(-2.5), id(payee), txt("+1+2"));
    EXPECT_EQ(export_text(), HEADER +
                                 "1,BD-1,,'-01/02/2024,\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(A1),-2.5,,,,,,,,,'+1+2,,,,,"
                                 "\r\n");
}

TEST_P(CsvExportTest, VanishedPayeeAndDrawerGiveEmptyFields)
{
    auto payee = add_payee("Acme", "Tunis");
    auto drawer = add_drawer("Ben Ali");
    add_draft(txt("15/03/2024"), num(2), id(payee), txt("Active"), id(drawer));
    drop_payee(payee);
    drop_drawer(drawer);
    EXPECT_EQ(export_text(), HEADER + "1,BD-1,,15/03/2024,,,2.0,,,,,,,,,Active,,,,,\r\n");
}

TEST_P(CsvExportTest, SecondExportReplacesTheFirstEntirely)
{
    for (int i = 0; i < 3; ++i)
        add_draft(txt("15/03/2024"), num(i));
    const std::string path = dir.file(EXPORT_FILE_NAME);
    EXPECT_EQ(export_drafts_csv(DB_PATH, path), 3u);
    {
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts WHERE id > 1");
    }
    EXPECT_EQ(export_drafts_csv(DB_PATH, path), 1u);
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME), HEADER + "1,BD-1,,15/03/2024,,,0.0,,,,,,,,,Active,,,,,\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

using CsvExportFailureTest = ReportDbTest;

TEST_P(CsvExportFailureTest, AnExportThatCannotBeWrittenIsToldInFrench)
{
    ScopedLanguage fr("fr");
    const std::string path = dir.file("no/such/folder.csv");
    try {
        export_drafts_csv(DB_PATH, path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Impossible d'ecrire le fichier " + path + " :\nNo such file or directory");
    }
}

// A register of a few export steps, added in one statement.
void fill_drafts(int n)
{
    Connection conn(DB_PATH);
    conn.execute(
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < ?) "
        "INSERT INTO drafts (serial, amount, due_date, status) SELECT 'BD-' || i, i, '15/03/2024', 'Active' FROM seq",
        {std::int64_t{n}});
}

// Counts what reaches the stream, so that a step can tell whether the rows
// read so far have gone out already.
class CountingBuf : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int overflow(int c) override
    {
        ++bytes;
        return c;
    }
};

using CsvLargeExportTest = ReportDbTest;

TEST_P(CsvLargeExportTest, RowsGoOutAsTheyAreReadAndEachStepSaysHowFar)
{
    const int drafts = 3 * static_cast<int>(EXPORT_STEP) + 5;
    fill_drafts(drafts);
    CountingBuf buf;
    std::ostream out(&buf);
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    std::vector<std::size_t> bytes_at_step;
    ExportProgress progress;
    progress.step = [&](std::size_t written, std::size_t total) {
        steps.emplace_back(written, total);
        bytes_at_step.push_back(buf.bytes);
    };
    Connection conn(DB_PATH);
    EXPECT_EQ(write_drafts_csv(conn, out, progress), std::size_t(drafts));
    const std::size_t n = drafts;
    EXPECT_EQ(steps, (std::vector<std::pair<std::size_t, std::size_t>>{
                         {EXPORT_STEP, n}, {2 * EXPORT_STEP, n}, {3 * EXPORT_STEP, n}, {n, n}}));
    // Nothing is gathered before it is written: each step finds its rows in
    // the stream, a line of at least 30 bytes each.
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_GE(bytes_at_step[i], steps[i].first * 30) << i;
}

// Cancel ends the export: the previous file stays byte for byte, and no
// temporary file is left beside it, whenever the cancel comes and whether
// one thread or several format the rows.
TEST_P(CsvLargeExportTest, ACancelledExportLeavesThePreviousFileAndNoTemporaryFile)
{
    fill_drafts(5 * static_cast<int>(EXPORT_STEP));
    const std::string path = dir.file(EXPORT_FILE_NAME);
    for (const int threads : {1, 3})
        for (const std::size_t cancel_at : {std::size_t{0}, EXPORT_STEP, 5 * EXPORT_STEP}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, cancelled at " << cancel_at);
            dir.write(EXPORT_FILE_NAME, "previous export\r\n");
            QueryCancel cancel;
            if (cancel_at == 0)
                cancel.cancel();
            ExportProgress progress;
            progress.cancel = &cancel;
            progress.threads = threads;
            progress.step = [&](std::size_t written, std::size_t) {
                if (written >= cancel_at)
                    cancel.cancel();
            };
            EXPECT_THROW(export_drafts_csv(DB_PATH, path, progress), QueryCancelled);
            EXPECT_EQ(dir.read(EXPORT_FILE_NAME), "previous export\r\n");
            EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        }
}

// Several threads format blocks of ids: the file is the one a single pass
// writes, byte for byte, whatever gaps the ids have (a whole block of them
// gone, the first and last ids far apart) and with the rows' odd values.
TEST_P(CsvLargeExportTest, AnExportInBlocksWritesWhatOnePassWrites)
{
    fill_drafts(6 * static_cast<int>(EXPORT_STEP));
    const auto payee = add_payee("Societe \"Elan\", Sud");
    {
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts WHERE id BETWEEN ? AND ?",
                     {std::int64_t(EXPORT_STEP + 10), std::int64_t(3 * EXPORT_STEP)});
        conn.execute("DELETE FROM drafts WHERE id % 7 = 0");
        // An amount no sum takes: a text in a file, an infinity on a server.
        conn.execute(std::string("UPDATE drafts SET payee_id = ?, amount = ") +
                         (on_server() ? "'-Infinity'" : "'=1+2'") + ", purpose = 'two\nlines' WHERE id % 11 = 0",
                     {payee});
        conn.execute("INSERT INTO drafts (id, serial, amount) VALUES (900000, 'BD-far', -5)");
    }
    const std::string path = dir.file(EXPORT_FILE_NAME);
    const std::size_t one = export_drafts_csv(DB_PATH, path);
    const std::string expected = dir.read(EXPORT_FILE_NAME);
    std::vector<std::size_t> written;
    ExportProgress progress;
    progress.threads = 3;
    progress.step = [&](std::size_t n, std::size_t total) {
        EXPECT_EQ(total, one);
        written.push_back(n);
    };
    EXPECT_EQ(export_drafts_csv(DB_PATH, path, progress), one);
    EXPECT_TRUE(dir.read(EXPORT_FILE_NAME) == expected) << "the files differ";
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(written.back(), one);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Held up by another program's write, the export is cancelled: it ends as a
// cancelled request, never as an error, and leaves the previous file.
TEST_P(CsvLargeExportTest, ACancelWhileTheRegisterIsHeldIsNoFailure)
{
    fill_drafts(2 * static_cast<int>(EXPORT_STEP));
    const std::string path = dir.file(EXPORT_FILE_NAME);
    dir.write(EXPORT_FILE_NAME, "previous export\r\n");
    Connection locker(DB_PATH);
    hold_register(locker);
    QueryCancel cancel;
    std::exception_ptr outcome;
    std::thread exporter([&] {
        try {
            ExportProgress progress;
            progress.cancel = &cancel;
            export_drafts_csv(DB_PATH, path, progress);
        } catch (...) {
            outcome = std::current_exception();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.cancel();
    // A server stops the waiting statement at once; a file's wait for its
    // lock ends when the lock goes, and the export then stops.
    if (on_server()) {
        exporter.join();
        locker.execute("ROLLBACK");
    } else {
        locker.execute("ROLLBACK");
        exporter.join();
    }
    ASSERT_TRUE(outcome);
    EXPECT_THROW(std::rethrow_exception(outcome), QueryCancelled);
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME), "previous export\r\n");
}

// A server hands its rows over a page at a time: saves another clerk
// commits between two pages must not show in the export, which is of the
// register as it was when the export began.
using CsvServerExportTest = ReportDbTest;

TEST_P(CsvServerExportTest, SavesDuringAnExportDoNotShowInIt)
{
    // Enough for helpers to share it in blocks.
    const int drafts = 5 * DraftRows::PAGE + 7;
    const std::string path = dir.file(EXPORT_FILE_NAME);
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        Connection(DB_PATH).execute("DELETE FROM drafts");
        fill_drafts(drafts);
        ExportProgress progress;
        progress.threads = threads;
        bool saved = false;
        progress.step = [&](std::size_t written, std::size_t total) {
            EXPECT_EQ(total, std::size_t(drafts));
            if (saved || written >= std::size_t(drafts))
                return;
            saved = true;
            // Every draft not yet written goes, and one comes.
            Connection other(DB_PATH);
            other.execute("DELETE FROM drafts WHERE serial NOT IN (SELECT serial FROM drafts ORDER BY id LIMIT ?)",
                          {static_cast<std::int64_t>(written)});
            other.execute("INSERT INTO drafts (serial, amount) VALUES ('BD-late', 1)");
        };
        EXPECT_EQ(export_drafts_csv(DB_PATH, path, progress), std::size_t(drafts));
        EXPECT_TRUE(saved);
        const std::string text = dir.read(EXPORT_FILE_NAME);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), drafts + 1);
        EXPECT_EQ(text.find("BD-late"), std::string::npos);
        EXPECT_NE(text.find(",BD-" + std::to_string(drafts) + ","), std::string::npos);
    }
}

using AtomicFileTest = ReportDbTest;

TEST_P(AtomicFileTest, AFailedWriteKeepsThePreviousFile)
{
    const std::string path = dir.file("out.csv");
    dir.write("out.csv", "good old content");
    EXPECT_THROW(write_file_atomically(path,
                                       [](std::ostream& out) {
                                           out << "half of it";
                                           throw Error("database went away");
                                       }),
                 Error);
    EXPECT_EQ(dir.read("out.csv"), "good old content");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_P(AtomicFileTest, AnAccentedFolderIsWrittenInto)
{
    const std::string folder = dir.file("Données");
    std::filesystem::create_directory(std::filesystem::path(std::u8string(folder.begin(), folder.end())));
    write_file_atomically(folder + "/out.csv", [](std::ostream& out) { out << "é"; });
    EXPECT_EQ(dir.read("Données/out.csv"), "é");
}

TEST_P(AtomicFileTest, AStreamThatStopsWritingIsAFailure)
{
    // What a full disk looks like from inside the writer.
    const std::string path = dir.file("out.csv");
    dir.write("out.csv", "good old content");
    try {
        write_file_atomically(path, [](std::ostream& out) {
            out << "partial";
            out.setstate(std::ios::badbit);
        });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.read("out.csv"), "good old content");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_P(AtomicFileTest, AnUnwritableTargetIsReportedWithItsReason)
{
    // A folder in the way of the file: the rename is refused.
    const std::string path = dir.file("blocked.csv");
    std::filesystem::create_directory(path);
    try {
        write_file_atomically(path, [](std::ostream& out) { out << "data"; });
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        EXPECT_NE(msg.find("directory"), std::string::npos) << msg;
    }
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that does not exist: the file cannot be created.
    const std::string missing = dir.file("no/such/folder.csv");
    try {
        write_file_atomically(missing, [](std::ostream& out) { out << "data"; });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
}

VELMORA_REPORTS_ON_BOTH_STORES(CsvExportTest);
VELMORA_REPORTS_ON_BOTH_STORES(CsvLargeExportTest);
VELMORA_REPORTS_ON_BOTH_STORES(CsvExportFailureTest);
VELMORA_REPORTS_ON_FILE_ONLY(AtomicFileTest);
VELMORA_REPORTS_ON_SERVER_ONLY(CsvServerExportTest);

}  // namespace
}  // namespace bank_draft::testing
