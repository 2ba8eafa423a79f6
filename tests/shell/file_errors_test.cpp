/*
 * Provokes failures of read_regular_file and write_file_atomically and compares the whole message
 * of the caught Error with a text in French or English. A table pairs each failing call with the
 * language to set and the message to expect. The paths come from a temporary folder that has to
 * outlive the loop, because the calls run only there.
 */
#include "atomic_file.h"
#include "bounded_read.h"
#include "errors.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace bank_draft {
namespace {

// Reading and writing the program's files fails in the user's language.
TEST(FileErrors, AreToldInTheUsersLanguage)
{
    testing::TempAppDir dir;
    dir.write("big.json", std::string(100, 'x'));
    std::filesystem::create_directory(dir.file("folder"));
    const std::string missing = dir.file("none.json");
    const std::string folder = dir.file("folder");
    const std::string big = dir.file("big.json");
    // The parent folder no/such is never created, so the write has nowhere to go; the system's
    // reason is expected in English even under the French sentence.
    const std::string unwritable = dir.file("no/such/out.json");
    const auto write = [](std::ostream& out) { out << "data"; };

    struct Case {
        const char* lang;
        std::function<void()> fails;
        std::string said;
    };
    const Case cases[] = {
        {"fr", [&] { read_regular_file(missing, 1000); }, "Le fichier " + missing + " ne peut pas etre ouvert."},
        {"en", [&] { read_regular_file(missing, 1000); }, "The file " + missing + " cannot be opened."},
        {"fr", [&] { read_regular_file(folder, 1000); }, "Le chemin " + folder + " n'est pas un fichier ordinaire."},
        {"fr", [&] { read_regular_file(big, 10); }, "Le fichier " + big + " est trop volumineux."},
        {"fr", [&] { write_file_atomically(unwritable, write); },
         "Impossible d'ecrire le fichier " + unwritable + " :\nNo such file or directory"},
        {"en", [&] { write_file_atomically(unwritable, write); },
         "Could not write the file " + unwritable + ":\nNo such file or directory"},
    };
    for (const Case& c : cases) {
        // Declared outside the try block, so the language still holds when the catch block reads
        // the message.
        ScopedLanguage lang(c.lang);
        try {
            c.fails();
            ADD_FAILURE() << "no error; expected: " << c.said;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
    }
}

}  // namespace
}  // namespace bank_draft
