// Three clerk processes saving and editing drafts on one server register at
// once: afterwards every draft a clerk saved is there with its own serial,
// and every edit a clerk was told had landed is counted in its draft's
// version, the last one's text stored: nothing lost, nothing overwritten
// without a word.
#include "app_paths.h"
#include "records/party_store.h"
#include "store/database.h"
#include "support/register_stores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bank_draft {
namespace {

// A clerk_probe child; its whole output is read once it has ended.
class Clerk {
public:
    Clerk(const std::string& location, int clerk, int rounds)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string id = std::to_string(clerk), n = std::to_string(rounds);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(VELMORA_BIN_DIR "/clerk_probe", "clerk_probe", location.c_str(), id.c_str(), n.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~Clerk()
    {
        if (out_ >= 0)
            close(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    Clerk(const Clerk&) = delete;
    Clerk& operator=(const Clerk&) = delete;

    // Every line it printed, and its exit status.
    std::vector<std::string> finish(int& status)
    {
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = read(out_, buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<std::size_t>(n));
        int raw = 0;
        waitpid(pid_, &raw, 0);
        pid_ = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::vector<std::string> lines;
        std::istringstream in(all);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class ClerksAtOnce : public testing::StoreTest {};
INSTANTIATE_TEST_SUITE_P(Server, ClerksAtOnce, ::testing::Values(testing::StoreKind::server), testing::store_name);

TEST_P(ClerksAtOnce, ThreeProcessesLoseNothingAndOverwriteNothingSilently)
{
    const std::int64_t payee = insert_party(DB_PATH, PAYEES, {"Ali", "Tunis"});
    insert_party(DB_PATH, DRAWERS, {"Sotumag", "", "", "", "", "", "TND"});
    constexpr int clerks = 3, rounds = 30;

    std::vector<std::unique_ptr<Clerk>> running;
    for (int c = 1; c <= clerks; ++c)
        running.push_back(std::make_unique<Clerk>(DB_PATH, c, rounds));
    std::map<std::int64_t, std::string> saved;                          // id -> serial
    std::map<std::int64_t, std::map<std::int64_t, std::string>> edits;  // id -> version -> purpose
    std::map<std::int64_t, std::string> payee_edits;                    // version -> address
    int refused = 0;
    for (auto& clerk : running) {
        int status = -1;
        const auto lines = clerk->finish(status);
        EXPECT_EQ(status, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "done");
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "saved") {
                std::int64_t id = 0;
                std::string serial;
                in >> id >> serial;
                EXPECT_TRUE(saved.emplace(id, serial).second) << "id told twice: " << line;
            } else if (word == "edited") {
                std::int64_t id = 0, read = 0, version = 0;
                in >> id >> read >> version;
                // A save that landed over a reading someone else had saved
                // since overwrote their save without a word.
                EXPECT_EQ(version, read + 1) << line;
                std::string purpose;
                std::getline(in >> std::ws, purpose);
                // Two saves told they landed on the same version: one overwrote the other.
                EXPECT_TRUE(edits[id].emplace(version, purpose).second) << line;
            } else if (word == "refused") {
                std::int64_t id = 0;
                std::string cause;
                in >> id >> cause;
                EXPECT_EQ(cause, "changed") << "no clerk deletes: " << line;
                ++refused;
            } else if (word == "payee_edited") {
                std::int64_t read = 0, version = 0;
                in >> read >> version;
                EXPECT_EQ(version, read + 1) << line;
                std::string address;
                std::getline(in >> std::ws, address);
                EXPECT_TRUE(payee_edits.emplace(version, address).second) << line;
            } else if (word != "payee_refused" && word != "done") {
                ADD_FAILURE() << line;
            }
        }
    }
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(clerks * rounds));

    Connection conn(DB_PATH);
    std::set<std::string> serials;
    for (const auto& [id, serial] : saved) {
        SCOPED_TRACE(id);
        auto rows = conn.query("SELECT serial, purpose, row_version FROM drafts WHERE id = ?", {id});
        ASSERT_EQ(rows.size(), 1u) << "a saved draft is lost";
        EXPECT_EQ(value_text(rows[0][0]), serial);
        EXPECT_TRUE(serials.insert(serial).second);
        const auto version = static_cast<std::int64_t>(value_number(rows[0][2]));
        const auto& landed = edits[id];
        // Each edit told as landed counted the version up by one, from 2.
        EXPECT_EQ(version, 1 + static_cast<std::int64_t>(landed.size()));
        if (!landed.empty()) {
            EXPECT_EQ(landed.begin()->first, 2);
            EXPECT_EQ(landed.rbegin()->first, version);
            EXPECT_EQ(value_text(rows[0][1]), landed.rbegin()->second) << "the last edit told is not the one stored";
        }
    }
    EXPECT_EQ(value_number(conn.query("SELECT count(*) FROM drafts").at(0).at(0)), clerks * rounds);

    const auto payee_row = conn.query("SELECT address, row_version FROM payees WHERE id = ?", {payee});
    const auto payee_version = static_cast<std::int64_t>(value_number(payee_row.at(0).at(1)));
    EXPECT_EQ(payee_version, 1 + static_cast<std::int64_t>(payee_edits.size()));
    if (!payee_edits.empty()) {
        EXPECT_EQ(value_text(payee_row[0][0]), payee_edits.rbegin()->second);
    }
    // Not a condition of the test, which holds whatever the timing; told to
    // show that the clerks did meet.
    const auto suffixed =
        std::count_if(serials.begin(), serials.end(), [](const std::string& s) { return s.size() > 17; });
    std::printf("%d edits refused, %zu serials with a suffix\n", refused, static_cast<std::size_t>(suffixed));
}

}  // namespace
}  // namespace bank_draft
