// SIGKILL in the middle of a write, then the next start: the database is
// whole with the draft wholly there or wholly absent, the settings file and
// the previous export are as they were before the write.
#include "app_paths.h"
#include "reports/csv_export.h"
#include "settings.h"
#include "store/database.h"
#include "store/register_backup.h"
#include "store/schema.h"
#include "store/staging_file.h"
#include "support/fixed_clock.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;
using testing::AppDirTest;

// A kill_probe child and its output, read line by line.
class Probe {
public:
    // The child's standard output becomes the write end of a pipe and the test keeps the read end.
    // If pipe fails, pid_ and out_ stay -1 and no child is started.
    explicit Probe(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            // execv wants a program name first and a null pointer last. The pointers borrow the
            // strings in args, which outlive the call.
            std::vector<char*> argv{const_cast<char*>("kill_probe")};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VELMORA_BIN_DIR "/kill_probe", argv.data());
            // Reached only when execv failed. _exit leaves without running the exit handlers or
            // flushing the buffers that fork copied from the test process; wait_exit then gives
            // 127.
            _exit(127);
        }
        // The parent must give up its own write end, or line() would wait forever after the
        // child's death instead of seeing end of file.
        close(fds[1]);
        out_ = fds[0];
    }
    ~Probe()
    {
        // Ends a child that a failed ASSERT left paused. The test for a positive pid matters: kill
        // with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Reads one byte at a time, so nothing after the newline is taken from the next call. Gives an
    // empty string at end of file, and still returns what a killed child had left in the pipe.
    std::string line()
    {
        std::string s;
        char c;
        while (read(out_, &c, 1) == 1 && c != '\n')
            s += c;
        return s;
    }
    // SIGKILL: nothing of the process runs any more, as in a crash.
    void kill_now()
    {
        kill(pid_, SIGKILL);
        int status = 0;
        // Waiting makes sure the process is gone, its file locks with it, before the test opens
        // the same files.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // Fails if the child had already ended by itself, so a kill that came too late does not
        // pass for one in mid-write.
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    // Blocks until the child ends, so it suits a probe that said "done", not one that is paused.
    // Gives -1 for a child ended by a signal.
    int wait_exit()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// SQLite answers a single row "ok" for a sound database, otherwise rows of problems, of which this
// returns the first.
std::string integrity(Connection& conn) { return value_text(conn.query("PRAGMA integrity_check").at(0).at(0)); }

std::vector<std::string> payees_in(const std::string& path)
{
    Connection conn(path);
    std::vector<std::string> names;
    for (const auto& row : conn.query("SELECT payee_name FROM payees ORDER BY id"))
        names.push_back(value_text(row[0]));
    return names;
}

std::string one_payee_register(const std::string& path, const std::string& name)
{
    bring_up_to_date(path, false);
    Connection(path).execute("INSERT INTO payees (payee_name) VALUES (?)", {name});
    return path;
}

class KillTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        // The probe's draft names payee 1 and drawer 1, so these rows must be the first in their
        // tables.
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Acme')");
        conn.execute("INSERT INTO drawers (drawer_name) VALUES ('Ben Ali')");
    }
};

TEST_F(KillTest, ADraftKilledDuringItsSaveIsWhollyThereOrWhollyAbsent)
{
    int paused = 0;
    // The low numbers aim inside the save; 10000 is there to let it run to its end and take the
    // "done" branch.
    for (int nth : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 10000}) {
        SCOPED_TRACE("killed at write " + std::to_string(nth));
        {
            // The inner scope drops this connection before the probe starts writing.
            Connection conn(DB_PATH);
            conn.execute("DELETE FROM drafts");
        }
        Probe probe({"draft", dir.path(), std::to_string(nth)});
        const std::string said = probe.line();
        if (said == "paused") {
            ++paused;
            probe.kill_now();
        } else {
            EXPECT_EQ(said, "done");
            EXPECT_EQ(probe.wait_exit(), 0);
        }
        init_db(DB_PATH);  // the next start
        Connection conn(DB_PATH);
        EXPECT_EQ(integrity(conn), "ok");
        auto rows = conn.query("SELECT payee_id, drawer_id, amount, due_date, length(purpose) FROM drafts");
        ASSERT_LE(rows.size(), 1u);
        if (said == "done") {
            ASSERT_EQ(rows.size(), 1u);
        }
        // A draft may be absent after a kill, but one that is there must be complete, down to the
        // 3000 characters of a purpose that spans pages.
        if (!rows.empty()) {
            EXPECT_EQ(rows[0], (Row{std::int64_t{1}, std::int64_t{1}, 1234.5, std::string("15/04/2024"),
                                    std::int64_t{3000}}));
        }
    }
    EXPECT_GE(paused, 5) << "the kills landed inside the save";
}

TEST_F(KillTest, SettingsKilledHalfwayStayAsTheyWere)
{
    // Language and offsets differ from the "en" and 7.5 the probe sets, so any part of its write
    // reaching the file would show.
    const std::string before = R"({"lang": "fr", "offset_x_mm": 1.0, "offset_y_mm": 2.0, "layout_path": ")" +
                               dir.file("form_layout.json") + R"(", "main_geom": "1000x600+30+40"})";
    dir.write("bank_draft_config.json", before);
    Probe probe({"settings", dir.path()});
    ASSERT_EQ(probe.line(), "paused");
    probe.kill_now();

    EXPECT_EQ(dir.read("bank_draft_config.json"), before);
    // Resetting first makes the values checked below come from the file, not from what this
    // process held.
    init_paths(dir.path());
    reset_settings();
    load_config();
    EXPECT_EQ(PRINT_OFFSET_X_MM, 1.0);
    EXPECT_EQ(WIN_GEOM, "1000x600+30+40");
    // The half-written file left beside it does not stop the next write.
    save_config("en");
    EXPECT_NE(dir.read("bank_draft_config.json").find("\"en\""), std::string::npos);
    EXPECT_FALSE(fs::exists(CONFIG_PATH + ".tmp"));
}

TEST_F(KillTest, AnExportKilledWhileWritingLeavesThePreviousFile)
{
    {
        // Enough drafts that writing them takes a while.
        Connection conn(DB_PATH);
        // The recursive part counts i from 1 to 100000, one draft for each. The printf repeats 'x'
        // 200 times, so the purposes alone come to 20 MB of text to export.
        conn.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO drafts (serial, payee_id, drawer_id, amount, purpose) "
            "SELECT 'BD-' || i, 1, 1, 1.5, printf('%.*c', 200, 'x') FROM n",
            {std::int64_t{100000}});
    }
    const std::string path = dir.file(EXPORT_FILE_NAME);
    const std::string previous = "id,serial\r\n1,BD-old\r\n";
    dir.write(EXPORT_FILE_NAME, previous);

    Probe probe({"csv", dir.path()});
    // The probe prints nothing before the export ends, so the test watches for the temporary file
    // to gain content; the deadline keeps it from waiting forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (!(fs::exists(path + ".tmp", ec) && fs::file_size(path + ".tmp", ec) > 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(fs::file_size(path + ".tmp", ec), 0u) << "the export never started writing";
    probe.kill_now();

    EXPECT_EQ(dir.read(EXPORT_FILE_NAME), previous);
    // Exporting again over the leftover temporary file must write all the drafts and use that file
    // up.
    EXPECT_EQ(export_drafts_csv(DB_PATH, path), 100000u);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(KillTest, ARestoreOrBackupKilledLeavesNothingTheNextStartDoesNotRemove)
{
    const std::string source = one_payee_register(dir.file("source.db"), "Sami");
    const std::string target = dir.file("saved.db");
    const std::vector<std::string> before{"Acme"};
    int paused = 0;
    int told = 0;
    for (const std::string mode : {"restore", "backup"}) {
        for (int nth : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 10000}) {
            SCOPED_TRACE(mode + " killed at write " + std::to_string(nth));
            // The third argument is read from in a restore and written to in a backup.
            Probe probe({mode, dir.path(), mode == "restore" ? source : target, std::to_string(nth)});
            const std::string said = probe.line();
            if (said == "paused") {
                ++paused;
                probe.kill_now();
            } else {
                EXPECT_EQ(said, "done");
                EXPECT_EQ(probe.wait_exit(), 0);
            }

            // The next start: what was left is removed, and said once.
            if (!remove_unfinished_copies(DB_PATH).empty())
                ++told;
            // The first call did the removing, so a second finds nothing to report.
            EXPECT_TRUE(remove_unfinished_copies(DB_PATH).empty());
            init_db(DB_PATH);
            {
                Connection conn(DB_PATH);
                EXPECT_EQ(integrity(conn), "ok");
            }
            const auto now = payees_in(DB_PATH);
            // A killed restore may have stopped before or after the register was replaced: Acme or
            // Sami, never a mixture. A backup must leave Acme in either case.
            EXPECT_TRUE(now == before || (mode == "restore" && now == std::vector<std::string>{"Sami"}));
            if (said == "done") {
                EXPECT_EQ(now, mode == "restore" ? std::vector<std::string>{"Sami"} : before);
            }
            // Whatever bears a copy's name is a whole copy of the register as it was.
            for (const auto& e : fs::directory_iterator(dir.path())) {
                const std::string name = e.path().filename().string();
                if (name == "bank_drafts.db" || name == "source.db")
                    continue;
                // rfind with position 0 tests for a prefix. These copies hold Acme even after a
                // finished restore, since they were taken from the register before it changed.
                if (name.rfind("bank_drafts.db.backup_", 0) == 0 || name == "saved.db") {
                    Connection copy(e.path().string());
                    EXPECT_EQ(integrity(copy), "ok") << name;
                    EXPECT_EQ(payees_in(e.path().string()), before) << name;
                } else {
                    ADD_FAILURE() << "left behind: " << name;
                }
                fs::remove(e.path());
            }
            // Back to the register as it was, for the next round.
            fs::remove(DB_PATH);
            init_db(DB_PATH);
            Connection(DB_PATH).execute("INSERT INTO payees (payee_name) VALUES ('Acme')");
        }
    }
    // Two modes with 11 stop points make 22 rounds. Without these minimums the test could pass
    // with each probe finishing undisturbed.
    EXPECT_GE(paused, 10) << "the kills landed inside the restores and backups";
    EXPECT_GE(told, 8) << "the kills left files to remove";
}

TEST_F(KillTest, ARestoreWhileAnotherProcessWritesLosesNoCommittedChange)
{
    auto clock = testing::install_fixed_clock(2024, 1, 15, 9, 30, 5);
    const std::string source = one_payee_register(dir.file("source.db"), "Sami");
    Probe writer({"writer", dir.path()});
    // Waits until the writer has saved its first pair, so the restores meet a running writer. This
    // takes the "committed 1" line out of the pipe.
    ASSERT_EQ(writer.line().rfind("committed", 0), 0u);

    std::vector<std::string> registers;
    for (int round = 0; round < 12; ++round) {
        // Keeps the path of the replaced register: pairs written before this restore are to be
        // looked for there, as the restored one comes from the source.
        registers.push_back(restore_register_from(DB_PATH, source).kept);
        // The fixed clock moves only when told to, so the 12 restores run at 09:30:05 to 09:30:16,
        // each in a second of its own.
        clock->advance(std::chrono::seconds(1));
        // Longer than the writer's 20 ms pause, to give it time to save between restores.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    registers.push_back(DB_PATH);
    writer.kill_now();
    std::set<std::string> committed;
    // The pipe still holds the lines printed before the kill. "committed 7" loses its first 10
    // characters and becomes "W7"; "failed" lines are passed over.
    for (std::string line = writer.line(); !line.empty(); line = writer.line())
        if (line.rfind("committed ", 0) == 0)
            committed.insert("W" + line.substr(10));
    // Its line was already read above, before the restores began.
    committed.insert("W1");

    // Each file holds whole pairs of one moment; together they hold every
    // pair the writer was told was saved.
    std::set<std::string> found;
    for (const auto& path : registers) {
        SCOPED_TRACE(path);
        Connection conn(path);
        EXPECT_EQ(integrity(conn), "ok");
        std::set<std::string> payees, drafts;
        for (const auto& row : conn.query("SELECT payee_name FROM payees WHERE payee_name LIKE 'W%'"))
            payees.insert(value_text(row[0]));
        // Counts a draft only if its payee bears its serial and its purpose starts with that
        // serial and a dot, as in W7 with "W7...". A payee without its draft then makes the two
        // sets differ.
        for (const auto& row : conn.query("SELECT serial FROM drafts d JOIN payees p ON p.id = d.payee_id "
                                          "WHERE p.payee_name = d.serial AND d.purpose LIKE d.serial || '.%'"))
            drafts.insert(value_text(row[0]));
        EXPECT_EQ(payees, drafts);
        found.insert(payees.begin(), payees.end());
    }
    std::vector<std::string> lost;
    // Only this direction is checked: the writer may be killed after a commit but before printing
    // it, so a pair found but not reported is no error. std::set gives the sorted order
    // set_difference needs.
    std::set_difference(committed.begin(), committed.end(), found.begin(), found.end(), std::back_inserter(lost));
    // The message is evaluated only on failure, when lost has a first element.
    EXPECT_TRUE(lost.empty()) << lost.size() << " committed pairs lost, the first " << lost.front();
    EXPECT_GT(committed.size(), 5u);
    set_clock(nullptr);
}

}  // namespace
}  // namespace bank_draft
