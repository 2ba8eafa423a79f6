#include "support/fake_dialogs.h"
#include "support/scoped_language.h"
#include "widgets/command_guard.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// Even a failure that carries no message of its own is told in the user's
// language, and the program goes on.
TEST(CommandGuard, AFailureWithoutAMessageIsToldInTheUsersLanguage)
{
    auto dialogs = testing::install_fake_dialogs();
    ScopedLanguage fr("fr");
    run_command(nullptr, [] { throw 42; });
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "error");
    EXPECT_EQ(dialogs->shown[0].title, "Erreur");
    EXPECT_EQ(dialogs->shown[0].text, "Echec inattendu.");
}

}  // namespace
}  // namespace bank_draft
