#pragma once

#include <string>

namespace bank_draft {

// The password a clerk typed at start for the register server, kept in this
// process's memory only, never written anywhere. Connections use it when
// their connection string, libpq's password file and environment give none.
void keep_pg_password(std::string password);
// Empty when none was typed.
std::string kept_pg_password();
void forget_pg_password();

}  // namespace bank_draft
