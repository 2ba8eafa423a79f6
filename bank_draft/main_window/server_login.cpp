/*
 * Opens a register in a loop: a refused password leads to a prompt, and the answer is kept before
 * the next attempt.
 */
#include "server_login.h"

#include "errors.h"
#include "store/pg_connection.h"
#include "store/pg_password.h"
#include "store/server_register_name.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

namespace bank_draft {

std::string register_shown(const std::string& url)
{
    const ServerRegisterName name = server_register_name_in(url);
    return t("title_server_register", {{"database", name.database}, {"server", name.server}});
}

bool open_with_password(QWidget* parent, const std::string& url, const std::function<void()>& open)
{
    bool typed = false;
    for (;;) {
        try {
            open();
            return true;
        } catch (const DbError& e) {
            // Asking again only helps with a refused password; the bare throw passes other
            // database errors on unchanged.
            if (e.code() != PG_PASSWORD_REFUSED)
                throw;
        }
        std::string text = t("pg_password_ask", {{"register", register_shown(url)}});
        // The first prompt has only the question; from the second on, the refusal stands above it.
        if (typed)
            text = t("pg_password_refused") + "\n\n" + text;
        const std::optional<QString> password = dialogs().ask_password(parent, qs(t("pg_password_title")), qs(text));
        // An empty entry counts as Cancel, and a password kept in an earlier round is dropped.
        if (!password || password->isEmpty()) {
            forget_pg_password();
            return false;
        }
        keep_pg_password(ss(*password));
        typed = true;
    }
}

}  // namespace bank_draft
