/*
 * Runs the store against a real SQLite file at DB_PATH, checking foreign keys, rollback and the
 * wording of errors. Each test inserts into tables that must already be there when its body
 * starts. Database errors are expected as a sentence from the catalogue in the current language,
 * then SQLite's own message in brackets on a new line. The last two tests switch the language to
 * French, so an English text would show up as a mismatch.
 */
#include "store/database.h"
#include "app_paths.h"
#include "errors.h"
#include "settings.h"
#include "translations.h"
#include "store/number_words.h"
#include "store/staging_file.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace bank_draft {
namespace {

using testing::AppDirTest;

TEST_F(AppDirTest, ConnectionEnforcesForeignKeys)
{
    // SQLite normally leaves foreign keys off for a new connection. No payee 99 exists, so the
    // insert fails only if Connection has turned them on.
    Connection conn(DB_PATH);
    EXPECT_THROW(conn.execute("INSERT INTO drafts (serial, payee_id) VALUES (?, ?)", {std::string("BD-1"), std::int64_t{99}}),
                 IntegrityError);
}

TEST_F(AppDirTest, TransactionRollsBackUnlessCommitted)
{
    Connection conn(DB_PATH);
    {
        // The scope ends without a commit, so the destructor has to undo the insert.
        Transaction tx(conn);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {std::string("A"), std::string("")});
    }
    EXPECT_TRUE(conn.query("SELECT id FROM payees").empty());
    {
        Transaction tx(conn);
        // std::monostate binds NULL, which must come back as null and not as empty text.
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {std::string("A"), std::monostate{}});
        tx.commit();
    }
    auto rows = conn.query("SELECT payee_name, address FROM payees");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][0]), "A");
    EXPECT_TRUE(is_null(rows[0][1]));
}

// SQLite's failures reach the user in the interface language, SQLite's own
// words after ours.
TEST_F(AppDirTest, SqliteFailuresAreToldInTheInterfaceLanguage)
{
    const std::string saved_lang = LANG;
    apply_language("fr");
    // An extended code keeps its primary code in the low byte: SQLITE_READONLY_DBMOVED is 1032,
    // and 1032 & 0xFF is 8, SQLITE_READONLY. Both therefore share one text.
    const std::pair<int, const char*> codes[] = {
        {SQLITE_BUSY, "err_db_locked"},          {SQLITE_LOCKED, "err_db_locked"},
        {SQLITE_READONLY, "err_db_readonly"},    {SQLITE_READONLY_DBMOVED, "err_db_readonly"},
        {SQLITE_FULL, "err_db_full"},            {SQLITE_IOERR_WRITE, "err_db_io"},
        {SQLITE_CORRUPT, "err_db_corrupt"},      {SQLITE_NOTADB, "err_db_corrupt"},
        {SQLITE_CANTOPEN, "err_db_cannot_open"}, {SQLITE_CONSTRAINT_UNIQUE, "err_db_constraint"},
    };
    for (const auto& [code, key] : codes)
        EXPECT_EQ(db_error_text(code, "detail"), t(key) + "\n(detail)") << code;
    // A code without a text of its own gets the general sentence. It is spelled out here because
    // comparing with t() alone would pass in whatever language t() answers.
    EXPECT_EQ(db_error_text(SQLITE_ERROR, "no such table: x"),
              "Le registre a signale une erreur.\n(no such table: x)");

    // As they come from real failures.
    {
        Connection conn(DB_PATH);
        try {
            conn.execute("INSERT INTO drafts (serial, payee_id) VALUES ('BD-1', 99)");
            ADD_FAILURE() << "a missing payee was accepted";
        } catch (const IntegrityError& e) {
            EXPECT_EQ(std::string(e.what()), t("err_db_constraint") + "\n(FOREIGN KEY constraint failed)");
        }
    }
    // Opened read-only through the C API so that the DELETE fails with a genuine read-only error.
    // This mode does not create the file, so the database must already exist.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DB_PATH.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    try {
        throw_db_error(raw, sqlite3_exec(raw, "DELETE FROM payees", nullptr, nullptr, nullptr));
    } catch (const DbError& e) {
        // rfind with position 0 tests for a prefix; SQLite's own wording after the bracket is left
        // open.
        EXPECT_EQ(std::string(e.what()).rfind(t("err_db_readonly") + "\n(", 0), 0u) << e.what();
    }
    sqlite3_close(raw);
    apply_language(saved_lang);
}

// The store's own failures speak the user's language too.
TEST_F(AppDirTest, TheStoresOwnFailuresAreToldInFrench)
{
    ScopedLanguage fr("fr");
    // The parent directories do not exist, so creating the copy fails with the system's "No such
    // file or directory", which stays untranslated.
    const std::string missing = DB_PATH + ".d/none/copy";
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { StagingFile copy(DB_PATH, missing); },
         "La copie de travail " + missing + " n'a pas pu etre creee :\nNo such file or directory"},
        // The user's language, whatever the language of the words.
        {[] { (void)number_to_words(1e19, "en"); }, "Le montant est trop grand pour etre ecrit en toutes lettres."},
    };
    for (const auto& [fails, said] : cases) {
        try {
            fails();
            ADD_FAILURE() << "no error; expected: " << said;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), said);
        }
    }
}

}  // namespace
}  // namespace bank_draft
