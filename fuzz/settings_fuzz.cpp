// The settings loader on any file content; what it then saves must load back,
// and save again as the same text: nothing the file held is lost on the way.
#include "fuzz_support.h"
#include "settings.h"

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
    // Numbers too large for a double that the file held are written back as
    // they were, which a strict reader refuses: check the form, then reload.
    bool own_members = saved.rfind("{\"lang\": ", 0) == 0 && !saved.empty() && saved.back() == '}';
    for (const char* name : {"\"offset_x_mm\": ", "\"offset_y_mm\": ", "\"layout_path\": ", "\"main_geom\": "})
        own_members = own_members && saved.find(name) != std::string::npos;
    fuzz::check(own_members, "the saved file is one object opening with the five members");
    fuzz::check(saved.find('\n') == std::string::npos, "the saved file is one line");

    reset_settings();
    load_config();
    fuzz::check(LANG == lang, "the language loads back");
    fuzz::check(PRINT_OFFSET_X_MM == x && PRINT_OFFSET_Y_MM == y, "the offsets load back");
    save_config(LANG);
    std::ifstream again(CONFIG_PATH, std::ios::binary);
    const std::string resaved{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()};
    fuzz::check(resaved == saved, "a second save writes the same text");
    return 0;
}
