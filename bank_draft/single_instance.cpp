/*
 * Builds the guard's name from a fixed prefix and the directory's key.
 */
#include "single_instance.h"

#include "app_paths.h"

namespace bank_draft {

std::string instance_guard_name(const std::string& app_dir) { return "Velmora_" + app_dir_key(app_dir); }

}  // namespace bank_draft
