// The settings loader on any file content; what it then saves must load back.
#include "fuzz_support.h"
#include "settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>

using namespace bank_draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_app_dir();
    {
        std::ofstream out(CONFIG_PATH, std::ios::binary | std::ios::trunc);
        out << fuzz::text_of(data, size);
    }
    load_config();
    const std::string lang = LANG;
    const double x = PRINT_OFFSET_X_MM;
    const double y = PRINT_OFFSET_Y_MM;
    save_config(LANG);

    std::ifstream in(CONFIG_PATH, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto doc = nlohmann::json::parse(saved, nullptr, false);
    fuzz::check(doc.is_object() && doc.size() == 5, "the saved file is one object of five members");
    fuzz::check(saved.find('\n') == std::string::npos, "the saved file is one line");

    reset_settings();
    load_config();
    fuzz::check(LANG == lang, "the language loads back");
    fuzz::check(PRINT_OFFSET_X_MM == x && PRINT_OFFSET_Y_MM == y, "the offsets load back");
    return 0;
}
