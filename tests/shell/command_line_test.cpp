#include "command_line.h"

#include "support/scoped_language.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bank_draft {
namespace {

using Args = std::vector<std::string>;
using Course = CommandLine::Course;

// The fields after course have defaults, so a row names only what differs from a plain run. For a
// usage_error only error_has is compared, and debug and data_dir are not looked at.
struct LineCase {
    Args args;
    Course course;
    bool debug = false;
    std::optional<std::string> data_dir = {};
    std::string error_has = {};  // usage_error: part of the message
};

TEST(CommandLine, EachArgumentIsReadOrRefused)
{
    ScopedLanguage en("en");
    // Arguments are read from left to right, and the first help, version or error ends the
    // reading: "--debug --version --bogus" is version with debug already on, while "--bogus
    // --help" is refused. A repeated --data-dir keeps the last value, and upper and lower case
    // differ.
    const LineCase cases[] = {
        {{}, Course::run},
        {{"-debug"}, Course::run, true},
        {{"--debug"}, Course::run, true},
        {{"--add-format", "-debug"}, Course::add_format, true},
        {{"--debug", "--add-format"}, Course::add_format, true},
        {{"--data-dir", "/srv/reg"}, Course::run, false, "/srv/reg"},
        {{"--data-dir=/srv/reg", "--debug"}, Course::run, true, "/srv/reg"},
        {{"--data-dir", "a", "--data-dir", "b"}, Course::run, false, "b"},
        {{"--data-dir", "--debug"}, Course::run, false, "--debug"},  // a folder may bear any name
        {{"--help"}, Course::help},
        {{"-h"}, Course::help},
        {{"--debug", "--version", "--bogus"}, Course::version, true},
        {{"--help", "--version"}, Course::help},
        // Qt's own, left to QApplication.
        {{"-platform", "offscreen", "--style=fusion", "-reverse", "--debug"}, Course::run, true},
        {{"--DEBUG"}, Course::usage_error, false, {}, "unknown option '--DEBUG'"},
        {{"-Debug"}, Course::usage_error, false, {}, "unknown option '-Debug'"},
        {{"--debug=1"}, Course::usage_error, false, {}, "unknown option '--debug=1'"},
        {{"--bogus", "--help"}, Course::usage_error, false, {}, "unknown option '--bogus'"},
        {{"/debug"}, Course::usage_error, false, {}, "unexpected argument '/debug'"},
        {{" --debug"}, Course::usage_error, false, {}, "unexpected argument ' --debug'"},
        {{"x.db", "--debug"}, Course::usage_error, false, {}, "unexpected argument 'x.db'"},
        {{"--data-dir"}, Course::usage_error, false, {}, "'--data-dir' needs a value"},
        {{"--data-dir="}, Course::usage_error, false, {}, "not an empty value"},
        {{"--data-dir", ""}, Course::usage_error, false, {}, "not an empty value"},
        {{"-platform"}, Course::usage_error, false, {}, "'-platform' needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = parse_command_line(c.args);
        EXPECT_EQ(line.course, c.course);
        if (c.course == Course::usage_error) {
            EXPECT_NE(line.error.find(c.error_has), std::string::npos) << line.error;
            continue;
        }
        EXPECT_EQ(line.debug, c.debug);
        EXPECT_EQ(line.data_dir, c.data_dir);
    }
}

// A register on a server comes as a postgresql:// URI; one holding a password
// is refused without repeating it, as every process can read a command line.
TEST(CommandLine, ARegisterOnAServerIsNamedByAURIWithoutAPassword)
{
    ScopedLanguage en("en");
    struct RegisterCase {
        Args args;
        Course course;
        std::optional<std::string> register_url = {};
        std::optional<std::string> move_to = {};
        std::string error_has = {};
    };
    const std::string url = "postgresql://clerk@db.example:5432/register?sslmode=require";
    const RegisterCase cases[] = {
        {{"--register", url}, Course::run, url},
        {{"--register=postgres:///register?service=velmora"}, Course::run, "postgres:///register?service=velmora"},
        {{"--move-register-to", url, "--debug"}, Course::run, {}, url},
        {{"--move-register-to=" + url}, Course::run, {}, url},
        {{"--register", "a", "--register", url}, Course::usage_error, {}, {}, "postgresql://"},
        {{"--register"}, Course::usage_error, {}, {}, "'--register' needs a value"},
        {{"--move-register-to="}, Course::usage_error, {}, {}, "not an empty value"},
        {{"--register", "/home/clerk/bank_drafts.db"}, Course::usage_error, {}, {}, "postgresql://"},
        {{"--register", "mysql://clerk@db/register"}, Course::usage_error, {}, {}, "postgresql://"},
        {{"--register", "postgresql://clerk:s3cret@db/register"}, Course::usage_error, {}, {}, "holds a password"},
        {{"--move-register-to", "postgresql://db/register?password=s3cret"},
         Course::usage_error,
         {},
         {},
         "holds a password"},
        {{"--register", url, "--move-register-to", url}, Course::usage_error, {}, {}, "cannot be used together"},
        {{"--registers", url}, Course::usage_error, {}, {}, "unknown option '--registers'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = parse_command_line(c.args);
        EXPECT_EQ(line.course, c.course);
        if (c.course == Course::usage_error) {
            EXPECT_NE(line.error.find(c.error_has), std::string::npos) << line.error;
            EXPECT_EQ(line.error.find("s3cret"), std::string::npos) << line.error;
            continue;
        }
        EXPECT_EQ(line.register_url, c.register_url);
        EXPECT_EQ(line.move_to, c.move_to);
    }
}

TEST(CommandLine, HelpVersionAndARefusalAreAnsweredOnTheTerminal)
{
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage scoped(lang);
        const auto help = terminal_answer(parse_command_line({"--help"}));
        ASSERT_TRUE(help);
        EXPECT_EQ(help->status, 0);
        EXPECT_FALSE(help->to_error_stream);
        for (const char* listed : {"--add-format", "--debug", "--data-dir", "--help", "--version", "VELMORA_DATA_DIR",
                                   "--register", "--move-register-to", ".pgpass"})
            EXPECT_NE(help->text.find(listed), std::string::npos) << lang << " lists " << listed;

        const auto version = terminal_answer(parse_command_line({"--version"}));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->status, 0);
        EXPECT_EQ(version->text.rfind("Velmora 1.1 (build 8)\n", 0), 0u) << version->text;

        const auto refusal = terminal_answer(parse_command_line({"--colour"}));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->status, 2);
        EXPECT_TRUE(refusal->to_error_stream);
        EXPECT_EQ(refusal->text,
                  "velmora: " + t("cli_unknown_option", {{"option", "--colour"}}) + "\n" + t("cli_try_help") + "\n");
    }
    EXPECT_FALSE(terminal_answer(parse_command_line({"--debug"})));
    EXPECT_FALSE(terminal_answer(parse_command_line({"--add-format"})));
}

#ifndef _WIN32
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The real program, with no display at all: what a terminal user sees.
ProgramRun run_velmora(const Args& args)
{
    // The process id keeps test programs running at the same time from sharing files. Runs within
    // one process reuse the names, which is why the files are removed at the end.
    const std::string stem = ::testing::TempDir() + "velmora_cli_" + std::to_string(::getpid());
    const std::string out_file = stem + "_out";
    const std::string err_file = stem + "_err";
    // With both display variables removed and the xcb platform forced, Qt cannot open a window, so
    // a program that started its graphics first would fail here. The C locale selects the English
    // texts the cases expect.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL= LC_MESSAGES= '" VELMORA_BIN_DIR
        "/velmora'";
    // The single quotes keep spaces and shell signs literal, so an argument must not contain a
    // single quote itself.
    for (const auto& a : args)
        command += " '" + a + "'";
    // The two streams go to separate files so each can be checked alone, and the empty input keeps
    // the program from waiting for the keyboard.
    command += " >" + out_file + " 2>" + err_file + " </dev/null";
    ProgramRun r;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Reads in blocks until fread returns 0: 5000 bytes arrive as 4096, then 904. A file that
    // cannot be opened gives an empty text.
    auto slurp = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    };
    r.out = slurp(out_file);
    r.err = slurp(err_file);
    std::remove(out_file.c_str());
    std::remove(err_file.c_str());
    return r;
}

TEST(CommandLine, TheProgramAnswersBeforeItNeedsADisplay)
{
    struct Case {
        Args args;
        int status;
        std::string out_has;
        std::string err_has;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: velmora [OPTION]...", ""},
        {{"--version"}, 0, "Velmora 1.1 (build 8)", ""},
        {{"--bogus"}, 2, "", "velmora: unknown option '--bogus'\nTry 'velmora --help'"},
        {{"--data-dir"}, 2, "", "'--data-dir' needs a value"},
        {{"stray"}, 2, "", "unexpected argument 'stray'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProgramRun r = run_velmora(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty expectation is strict: the stream must hold nothing at all, so a refusal may
        // not leak onto standard output nor help onto the error stream.
        if (c.out_has.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
        if (c.err_has.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
}
#endif

}  // namespace
}  // namespace bank_draft
