// Bills that must not go to the printer: each refused with its reason.

#include "printing/print_refusal.h"

#include "render/bill_layout.h"

#include "settings.h"
#include "store/draft_view.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace bank_draft {
namespace {

using testing::TempAppDir;

class PrintRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        apply_language("en");
        record.set("serial", std::string("S1"));
        record.set("payee_name", std::string("Acme"));
        record.set("amount", 1250.5);
        record.set("currency", std::string("TND"));
    }
    void TearDown() override { apply_language(saved_); }

    // The layout at `path` as a bill resolves it: a drawer's own, or the program's.
    static BillLayout layout_at(const std::string& path, bool own = false)
    {
        LoadedLayout found = load_form_layout_at(path);
        return {path,         "",
                found.status, std::move(found.layout),
                found.reason, own ? std::optional<std::int64_t>(1) : std::nullopt};
    }

    TempAppDir dir;  // LAYOUT_PATH points into it, with no layout file
    DraftView record;
    std::string saved_ = LANG;
};

TEST_F(PrintRefusal, AnAmountThatIsNoFiniteNumberIsRefused)
{
    struct Case {
        Value amount;
        std::optional<std::string> shown;  // none: printable
    };
    const Case cases[] = {
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
        {std::string("nan"), "nan"},
        {std::string("1e999"), "1e999"},
        {std::string("=HYPERLINK(\"x\")"), "=HYPERLINK(\"x\")"},
        {std::string("\x01\x02\xff"), "\x01\x02\xff"},  // a blob read as bytes
        {std::string(40, '7') + "x", std::string(32, '7') + "\u2026"},
        {std::string("12.5"), std::nullopt},
        {std::int64_t{300}, std::nullopt},
        {Value{}, std::nullopt},  // no amount reads as 0, as everywhere
    };
    for (const Case& c : cases) {
        record.set("amount", c.amount);
        const auto refusal = bill_print_refusal(record, layout_at(LAYOUT_PATH));
        SCOPED_TRACE(value_text(c.amount));
        if (c.shown)
            EXPECT_EQ(refusal, t("print_refused_amount", {{"amount", *c.shown}}));
        else
            EXPECT_EQ(refusal, std::nullopt);
    }
}

TEST_F(PrintRefusal, ALayoutThatCannotBeReadOrPlacesNoValueIsRefused)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        bool own;                            // the drawer's layout, else the one in use
        std::optional<std::string> starts;   // none: printable
    };
    const std::string bad = "This bill cannot be printed: its layout ";
    const Case cases[] = {
        {"drawer's layout not JSON", "{\"fields\": ", true, bad},
        {"layout in use not JSON", "{\"fields\": ", false, bad},
        {"drawer's layout with a size of 0 pt", R"({"fields": {"amount": {"x_mm": 5, "y_mm": 5, "size": 0}}})", true,
         bad},
        {"drawer's layout not there", std::nullopt, true, "This bill cannot be printed: its drawer's layout"},
        // Such a file is not a layout at all, so it is refused as unreadable.
        {"no field the program knows", R"({"lang": "en", "fields": {"colour": {"x_mm": 5, "y_mm": 5}}})", true, bad},
        {"only values the draft has not", R"({"fields": {"observation": {"x_mm": 5, "y_mm": 5}}})", false,
         t("print_refused_no_value")},
        {"no layout in use: the built-in positions", std::nullopt, false, std::nullopt},
        {"a value placed",
         R"({"fields": {"observation": {"x_mm": 5, "y_mm": 5}, "payee_name": {"x_mm": 5, "y_mm": 9}}})", true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.own ? "bank_form.json" : "form_layout.json");
        std::remove(path.c_str());
        if (c.content)
            dir.write(c.own ? "bank_form.json" : "form_layout.json", *c.content);
        const auto refusal = bill_print_refusal(record, layout_at(path, c.own));
        if (!c.starts) {
            EXPECT_EQ(refusal, std::nullopt);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->rfind(*c.starts, 0), 0u) << *refusal;
        if (*c.starts == bad) {  // names the file and why it is refused
            EXPECT_NE(refusal->find(path + " is invalid.\n"), std::string::npos) << *refusal;
        }
        std::remove(path.c_str());
    }
}

TEST_F(PrintRefusal, ADraftWithNoValueOnTheBuiltInPositionsIsRefused)
{
    DraftView empty;
    EXPECT_EQ(bill_print_refusal(empty, layout_at(LAYOUT_PATH)), t("print_refused_no_value"));
}

}  // namespace
}  // namespace bank_draft
