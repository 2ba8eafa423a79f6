#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace bank_draft {

// Writes `path` whole or not at all: `write` fills a temporary file beside it,
// which is flushed to disk and then renamed over `path`. On any failure the
// temporary file is removed, the previous file stays as it was, and an Error
// naming the file and the reason is thrown (an exception from `write` passes
// through unchanged).
void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace bank_draft
