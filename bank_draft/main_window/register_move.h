#pragma once

#include <string>

class QWidget;

namespace bank_draft {

// Moves the register file at `file` into the empty register database at
// `url`: the server's password asked for when it wants one, the rows copied
// and checked on a worker under a progress window. Then the server is the
// register: REGISTER_URL and DB_PATH name it, the settings are saved and the
// clerk is told what was moved. Returns false when the clerk cancelled at the
// password. A failed move throws, having changed nothing: the server's
// register is left empty, the file as it was, DB_PATH and the settings too.
// `file` is a copy: the caller's is often DB_PATH itself, which changes.
bool move_register_file(QWidget* parent, std::string file, const std::string& url);

// What the start's loop is told when the window is to be made again over
// the register DB_PATH now names.
inline constexpr int REOPEN_REGISTER_STATUS = 0x7e61;

}  // namespace bank_draft
