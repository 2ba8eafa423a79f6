// One clerk for the tests of clerks working at once: a process of its own
// that saves new drafts and edits drafts on one server register, as fast as
// it can, and prints what it did, one line each, so that the test can check
// the register against every clerk's account.
//
//   clerk_probe LOCATION CLERK ROUNDS
//
// Each round saves one draft ("saved ID SERIAL"), then opens one of the
// register's first drafts, waits a moment as a clerk types, and saves it
// ("edited ID READ VERSION PURPOSE": the version it opened, the one the save
// gave it) or is
// refused ("refused ID changed|deleted"). Every fifth round edits the payee
// the same way ("payee_edited READ VERSION ADDRESS" or "payee_refused").
// Anything else that fails prints "error WHAT" and ends with status 1.
#include "records/draft_store.h"
#include "records/party_store.h"
#include "store/database.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace bank_draft;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const char* cause_word(const EditConflict& e)
{
    return e.cause() == EditConflict::Cause::changed ? "changed" : "deleted";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: clerk_probe LOCATION CLERK ROUNDS\n");
        return 2;
    }
    const std::string location = argv[1];
    const std::string clerk = argv[2];
    const int rounds = std::atoi(argv[3]);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])) * 7919u + 17u);
    try {
        const std::int64_t payee = read_names(location, PAYEES).at(0).id;
        const std::int64_t drawer = read_names(location, DRAWERS).at(0).id;
        for (int i = 0; i < rounds; ++i) {
            CheckedDraft d;
            d.payee_id = payee;
            d.drawer_id = drawer;
            d.amount = std::stoi(clerk) * 1000 + i + 1;
            d.date = "15/01/2024";
            d.due_date = "15/04/2024";
            d.purpose = "clerk " + clerk + " new " + std::to_string(i);
            d.status = "Active";
            const std::int64_t id = insert_draft(location, d);
            {
                Connection conn(location);
                say("saved " + std::to_string(id) + " " +
                    value_text(conn.query("SELECT serial FROM drafts WHERE id = ?", {id}).at(0).at(0)));
            }

            // Few drafts for many edits: the clerks meet on them.
            std::int64_t target = 0;
            {
                Connection conn(location);
                auto ids = conn.query("SELECT id FROM drafts ORDER BY id LIMIT 4");
                target = static_cast<std::int64_t>(value_number(ids.at(random() % ids.size()).at(0)));
            }
            auto opened = read_draft_for_edit(location, target);
            const std::int64_t read_at = *opened->version;
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 10));
            CheckedDraft edit = d;
            edit.purpose = "clerk " + clerk + " edit " + std::to_string(i);
            try {
                update_draft(location, target, edit, &opened->version);
                say("edited " + std::to_string(target) + " " + std::to_string(read_at) + " " +
                    std::to_string(*opened->version) + " " + edit.purpose);
            } catch (const EditConflict& e) {
                say("refused " + std::to_string(target) + " " + cause_word(e));
            }

            if (i % 5 == 0) {
                auto party = read_party_for_edit(location, PAYEES, payee);
                const std::int64_t party_read_at = *party->version;
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4));
                const std::string address = "clerk " + clerk + " street " + std::to_string(i);
                try {
                    update_party(location, PAYEES, payee, {party->values.at(0), address}, &party->version);
                    say("payee_edited " + std::to_string(party_read_at) + " " + std::to_string(*party->version) + " " +
                        address);
                } catch (const EditConflict&) {
                    say("payee_refused");
                }
            }
        }
    } catch (const std::exception& e) {
        say(std::string("error ") + e.what());
        return 1;
    }
    say("done");
    return 0;
}
