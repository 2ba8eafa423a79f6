// Opening or migrating a damaged database: either it succeeds, or it fails
// with DbError and leaves the user's file as it was.
#include "errors.h"
#include "fuzz_support.h"
#include "store/schema.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace bank_draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    fuzz::reset_app_dir();
    for (const auto& e : fs::directory_iterator(APP_DIR))
        fs::remove_all(e.path());
    const std::string bytes = fuzz::text_of(data, size);
    {
        std::ofstream out(DB_PATH, std::ios::binary);
        out << bytes;
    }
    try {
        init_db();
    } catch (const DbError&) {
        std::ifstream in(DB_PATH, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fuzz::check(after == bytes, "a failed start leaves the database file as it was");
    }
    return 0;
}
