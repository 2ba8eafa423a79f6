// The layout reader on any file content, then the composition of a bill with
// whatever it accepted, background included. A layout it accepted, saved as
// the layout editor saves it, reads back as the same layout, or the save is
// refused and writes nothing.
#include "errors.h"
#include "fuzz_support.h"
#include "render/bill_composer.h"
#include "render/form_layout.h"
#include "render/layout_document.h"
#include "settings.h"
#include "store/draft_view.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace bank_draft;

namespace {

DraftView record()
{
    DraftView r;
    const std::pair<const char*, const char*> texts[] = {
        {"serial", "BD-20240115093005"}, {"date", "15/01/2024"}, {"due_date", "15/04/2024"},
        {"payee_name", "Société Alpha"}, {"currency", "TND"}, {"bank_name", "Banque du Sud"},
        {"account_number", "12345678901234567890"}, {"drawer_name", "Beta SARL"}, {"location", "Sfax"},
    };
    for (const auto& [key, text] : texts)
        r.set(key, std::string(text));
    r.set("amount", 1234.5);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const DraftView draft = record();
    fuzz::reset_app_dir();
    apply_language("en");
    {
        std::ofstream out(LAYOUT_PATH, std::ios::binary | std::ios::trunc);
        out << fuzz::text_of(data, size);
    }
    const LoadedLayout found = load_form_layout_at(LAYOUT_PATH);
    const auto& layout = found.layout;
    fuzz::check(layout.has_value() == (found.status == LayoutStatus::ok), "the status matches the result");
    if (layout) {
        const std::string saved = LAYOUT_PATH + ".saved.json";
        std::filesystem::remove(saved);
        const LayoutDocument doc = LayoutDocument::from_file(LAYOUT_PATH);
        bool written = false;
        try {
            doc.save(saved);
            written = true;
        } catch (const Error&) {
            fuzz::check(!std::filesystem::exists(saved), "a refused save writes nothing");
        }
        if (written) {
            const LayoutDocument back = LayoutDocument::from_file(saved);
            fuzz::check(back == doc, "a saved layout reads back the same");
            fuzz::check(read_form_layout(saved).fields == layout->fields, "the saved file places what the original did");
        }
    }
    try {
        (void)compose_bill(draft, program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}),
                           true);  // its temporary file goes with the result
    } catch (const Error&) {
        // an unreadable background: reported to the user, not a fault
    }
    return 0;
}
