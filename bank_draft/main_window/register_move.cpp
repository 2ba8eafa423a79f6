#include "register_move.h"

#include "app_paths.h"
#include "errors.h"
#include "register_work.h"
#include "server_login.h"
#include "settings.h"
#include "store/pg_connection.h"
#include "store/pg_register_move.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "store/shared_reader.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <map>
#include <memory>

namespace bank_draft {

bool move_register_file(QWidget* parent, std::string file, const std::string& url)
{
    // The first connection asks for the password; the move's own, on the
    // worker, then finds it kept.
    if (!open_with_password(parent, url, [&] { PgConnection probe(url); }))
        return false;
    MovedRegister moved;
    run_register_work(parent, qs(t("move_title")), qs(t("move_progress", {{"register", register_shown(url)}})),
                      [&](const WorkProgress& progress) {
                          PgConnection server(url);
                          moved = move_register_to_server(file, server, progress);
                          // Indexed while the progress window is up, not by
                          // the first search (seconds at a large register).
                          Connection conn(url);
                          refresh_search_index(conn);
                      });
    std::map<std::string, std::int64_t> rows(moved.rows.begin(), moved.rows.end());
    init_db(url);
    close_shared_reader();
    REGISTER_URL = url;
    DB_PATH = url;
    // Moved whatever the settings file says: the clerk is told when the
    // next start would not find the server named there.
    save_settings_or_tell(parent);
    dialogs().information(parent, qs(t("move_title")),
                          qs(t("move_done", {{"register", register_shown(url)},
                                             {"drafts", rows["drafts"]},
                                             {"payees", rows["payees"]},
                                             {"drawers", rows["drawers"]},
                                             {"path", file}})));
    return true;
}

}  // namespace bank_draft
