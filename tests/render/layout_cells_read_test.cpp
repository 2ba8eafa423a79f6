/*
 * Checks the layout members that describe rows of boxes and the sheet size, on their way in and
 * back out. A table of small documents is read from disk and also chosen as the user would choose
 * it, and both ways must agree on whether the file is usable and why not. The other tests parse
 * text directly to compare the values read, and take a LayoutDocument through save, edit and undo.
 * Helpers build the JSON around the one member being tried.
 */
#include "render/form_layout.h"
#include "render/layout_choice.h"
#include "render/layout_document.h"

#include "errors.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace bank_draft {
namespace {

using testing::TempAppDir;

// The argument goes in as raw JSON inside an otherwise valid entry, so a refusal can only come
// from the cells: "20" is the number 20, not a text.
std::string with_cells(const std::string& cells)
{
    return R"({"fields": {"account_number": {"x_mm": 10, "y_mm": 40, "cells": )" + cells + "}}}";
}

// The date entry is needed, since a layout that places no printed field is refused whatever its
// sheet.
std::string with_sheet(const std::string& sheet) { return R"({"sheet_mm": )" + sheet + R"(, "fields": {"date": {}}})"; }

struct ReadCase {
    const char* name;
    std::string text;
    const char* member;  // what the reason names; null: usable
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Gives each case a fresh application directory; choose_layout_file runs against it too.
class CellsAndSheetReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    TempAppDir dir;
};

// A value the composer cannot honour makes the layout "bad" when it is read
// (start, previews, print) and when the user chooses it, with a reason that
// names the member to fix.
TEST_P(CellsAndSheetReadTest, BadValuesMakeTheLayoutBadNamingTheMember)
{
    const ReadCase& c = GetParam();
    dir.write("form_layout.json", c.text);
    const std::string path = dir.file("form_layout.json");
    const LoadedLayout found = load_form_layout_at(path);
    // A usable file must pass both ways in: the plain read and the user's choice.
    if (!c.member) {
        EXPECT_EQ(found.status, LayoutStatus::ok) << found.reason;
        EXPECT_NO_THROW(choose_layout_file(path));
        return;
    }
    EXPECT_EQ(found.status, LayoutStatus::bad);
    EXPECT_NE(found.reason.find(c.member), std::string::npos) << found.reason;
    try {
        choose_layout_file(path);
        // Marks the failure if a bad file was accepted by the choice.
        ADD_FAILURE() << "chosen";
    } catch (const Error& e) {
        // Both ways must give the same text, so the user reads one explanation wherever the file
        // is refused.
        EXPECT_EQ(std::string(e.what()), found.reason);
    }
}

// The count is a whole number from 1 to 64 and the pitch 1 to 30 mm. Groups must each be positive
// and add up to the count: 2 + 3 + 13 = 18 falls short of 20, and 2 + 3 = 5 exceeds 4. The lists
// [4, 0] and [5, -1] do add up to 4, so only the check on each group can refuse them. A sheet side
// of 50 or 400 mm is still allowed, while 49.9 and 401 are not.
INSTANTIATE_TEST_SUITE_P(
    Members, CellsAndSheetReadTest,
    ::testing::Values(
        ReadCase{"cells_usable", with_cells(R"({"count": 20, "pitch_mm": 4, "groups": [2, 3, 13, 2],
                   "group_gap_mm": 2, "align": "right", "skip": " "})"),
                 nullptr},
        ReadCase{"cells_limits", with_cells(R"({"count": 64, "pitch_mm": 30})"), nullptr},
        ReadCase{"cells_not_object", with_cells("20"), "cells"},
        ReadCase{"count_zero", with_cells(R"({"count": 0, "pitch_mm": 4})"), "count"},
        ReadCase{"count_over_64", with_cells(R"({"count": 65, "pitch_mm": 4})"), "count"},
        ReadCase{"count_not_whole", with_cells(R"({"count": 2.5, "pitch_mm": 4})"), "count"},
        ReadCase{"count_absent", with_cells(R"({"pitch_mm": 4})"), "count"},
        ReadCase{"pitch_absent", with_cells(R"({"count": 4})"), "pitch_mm"},
        ReadCase{"pitch_below_1", with_cells(R"({"count": 4, "pitch_mm": 0.99})"), "pitch_mm"},
        ReadCase{"pitch_over_30", with_cells(R"({"count": 4, "pitch_mm": 30.5})"), "pitch_mm"},
        ReadCase{"pitch_not_number", with_cells(R"({"count": 4, "pitch_mm": "wide"})"), "pitch_mm"},
        ReadCase{"groups_short", with_cells(R"({"count": 20, "pitch_mm": 4, "groups": [2, 3, 13]})"), "groups"},
        ReadCase{"groups_long", with_cells(R"({"count": 4, "pitch_mm": 4, "groups": [2, 3]})"), "groups"},
        ReadCase{"groups_zero", with_cells(R"({"count": 4, "pitch_mm": 4, "groups": [4, 0]})"), "groups"},
        ReadCase{"groups_negative", with_cells(R"({"count": 4, "pitch_mm": 4, "groups": [5, -1]})"), "groups"},
        ReadCase{"groups_not_list", with_cells(R"({"count": 4, "pitch_mm": 4, "groups": 4})"), "groups"},
        ReadCase{"gap_negative", with_cells(R"({"count": 4, "pitch_mm": 4, "group_gap_mm": -0.5})"), "group_gap_mm"},
        ReadCase{"align_unknown", with_cells(R"({"count": 4, "pitch_mm": 4, "align": "centre"})"), "align"},
        ReadCase{"skip_not_text", with_cells(R"({"count": 4, "pitch_mm": 4, "skip": 5})"), "skip"},
        ReadCase{"sheet_usable", with_sheet("[200, 105]"), nullptr},
        ReadCase{"sheet_limits", with_sheet("[50, 400]"), nullptr},
        ReadCase{"sheet_too_narrow", with_sheet("[49.9, 105]"), "sheet_mm"},
        ReadCase{"sheet_too_high", with_sheet("[200, 401]"), "sheet_mm"},
        ReadCase{"sheet_one_number", with_sheet("[200]"), "sheet_mm"},
        ReadCase{"sheet_not_list", with_sheet("200"), "sheet_mm"},
        ReadCase{"sheet_text", with_sheet(R"(["200", "x"])"), "sheet_mm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellsAndSheetReadTest, MembersAreReadAsWritten)
{
    // The pitch is written as text here to show that cells accept number texts as the field
    // positions do.
    const FormLayout l = parse_form_layout(R"({"sheet_mm": [200, 105.5], "fields": {
        "account_number": {"x_mm": 10, "cells": {"count": 20, "pitch_mm": "4.2", "groups": [2, 3, 13, 2],
                           "group_gap_mm": 1.5, "align": "right", "skip": " /"}},
        "date": {"x_mm": 5}}})");
    EXPECT_EQ(layout_sheet(l), (SheetSize{200.0, 105.5}));
    // Fatal, because the next line dereferences the cells.
    ASSERT_TRUE(l.fields[0].cells);
    EXPECT_EQ(*l.fields[0].cells, (CellSpec{20, 4.2, {2, 3, 13, 2}, 1.5, CellSpec::Align::right, " /"}));
    EXPECT_FALSE(l.fields[1].cells);
    // Without the members: the bill's own size, left-aligned cells.
    EXPECT_EQ(layout_sheet(std::nullopt), (SheetSize{175.0, 115.0}));
    EXPECT_EQ(layout_sheet(parse_form_layout(R"({"fields": {"date": {}}})")), (SheetSize{175.0, 115.0}));
    const FormLayout plain = parse_form_layout(with_cells(R"({"count": 3, "pitch_mm": 4})"));
    EXPECT_EQ(plain.fields[0].cells->align, CellSpec::Align::left);
    EXPECT_TRUE(plain.fields[0].cells->groups.empty());
}

TEST(CellsAndSheetReadTest, ReasonsComeInBothLanguages)
{
    for (const char* lang : {"en", "fr"}) {
        // Declared inside the loop, so each language ends with its own pass.
        ScopedLanguage scoped(lang);
        try {
            // The groups add up to 5, not 20. Whatever the language, the reason must name the
            // entry and the count it should match.
            parse_form_layout(with_cells(R"({"count": 20, "pitch_mm": 4, "groups": [2, 3]})"));
            ADD_FAILURE() << lang;
        } catch (const Error& e) {
            const std::string why = e.what();
            EXPECT_NE(why.find("account_number"), std::string::npos) << why;
            EXPECT_NE(why.find("20"), std::string::npos) << why;
        }
    }
}

// The editor writes the members back so that the file reads as it was, and
// refuses to write values the reader would refuse.
TEST(CellsAndSheetReadTest, TheEditorSavesCellsAndSheetAndReadsThemBack)
{
    // A plain TEST does not derive from the fixture class of the same name, so it makes its own
    // directory.
    TempAppDir dir;
    const std::string path = dir.file("form_layout.json");
    dir.write("form_layout.json", R"({"sheet_mm": [200, 105], "fields": {
        "account_number": {"x_mm": 10, "y_mm": 40, "cells": {"count": 20, "pitch_mm": 4, "groups": [2, 3, 13, 2],
                           "group_gap_mm": 1.5, "align": "right", "skip": " "}},
        "date": {"x_mm": 5}}})");
    LayoutDocument doc = LayoutDocument::from_file(path);
    ASSERT_TRUE(doc.sheet_mm());
    const std::string other = dir.file("copy.json");
    doc.save(other);
    // Compares whole documents, so a member lost or changed in saving would show.
    EXPECT_EQ(LayoutDocument::from_file(other), doc);

    // Back to the bill's size: the member is left out, as in an older file.
    const LayoutEdit to_bill = doc.set_sheet(SheetSize{});
    doc.apply(to_bill);
    EXPECT_FALSE(doc.sheet_mm());
    EXPECT_EQ(doc.to_json(other).find("sheet_mm"), std::string::npos);
    doc.revert(to_bill);
    // Undoing brings back the size from the file, not the bill's default.
    EXPECT_EQ(doc.sheet(), (SheetSize{200, 105}));

    FieldPlacement bad = doc.fields()[0];
    // Adds up to 5 against a count of 20. The edit itself is accepted, so a document may be
    // invalid while it is being changed; saving is where the values are judged.
    bad.cells->groups = {2, 3};
    doc.apply(doc.change(0, bad));
    EXPECT_THROW(doc.save(other), Error);
    doc.apply(doc.set_sheet(SheetSize{20, 105}));
    EXPECT_THROW(doc.save(other), Error);
}

}  // namespace
}  // namespace bank_draft
