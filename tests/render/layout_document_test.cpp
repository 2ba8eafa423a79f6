/*
 * Tests the editable form layout: edits that can be undone and redone, and saving to a JSON file
 * that the layout reader accepts. In the edit tests, calls such as move, add and remove hand back
 * a LayoutEdit, which takes effect when it is passed to apply and is taken back by revert. The
 * save tests share a temporary folder, write a document there and compare what is read back with
 * that document or with the built-in positions. A refusal is a result too: a save that throws must
 * leave the target file as it was.
 */
#include "render/layout_document.h"

#include "app_paths.h"
#include "errors.h"
#include "render/bill_composer.h"
#include "settings.h"
#include "store/draft_view.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace bank_draft {
namespace {

using testing::TempAppDir;

// Keeps the layout's order, so comparing two results checks the order of the fields as well as
// which ones are there.
std::vector<std::string> keys_of(const std::vector<FieldPlacement>& fields)
{
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.key);
    return out;
}

// The keys are compared first because the loop uses one index for both lists; with lists of
// different length it would read past the end of b. ASSERT_EQ leaves only this helper, so the
// calling test goes on after a mismatch. max_width_mm is compared with plain equality, the
// positions and size within a few units in the last place.
void expect_same_fields(const std::vector<FieldPlacement>& a, const std::vector<FieldPlacement>& b)
{
    ASSERT_EQ(keys_of(a), keys_of(b));
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_DOUBLE_EQ(a[i].x_mm, b[i].x_mm) << a[i].key;
        EXPECT_DOUBLE_EQ(a[i].y_mm, b[i].y_mm) << a[i].key;
        EXPECT_DOUBLE_EQ(a[i].size, b[i].size) << a[i].key;
        EXPECT_EQ(a[i].bold, b[i].bold) << a[i].key;
        EXPECT_EQ(a[i].max_width_mm, b[i].max_width_mm) << a[i].key;
    }
}

TEST(LayoutDocumentTest, EveryEditIsUndoneAndRedoneInTurn)
{
    LayoutDocument doc = LayoutDocument::from_builtin("/forms/scan.png");
    const LayoutDocument start = doc;
    std::vector<LayoutEdit> done;
    // The argument is built before the call, so each edit is made from the document as the earlier
    // edits left it. The list keeps them in order for the undo and redo below.
    auto act = [&](const LayoutEdit& e) {
        doc.apply(e);
        done.push_back(e);
    };
    act(doc.move(0, 1.5, -2.0));
    act(doc.add("purpose"));
    // Removing a field can shift the index of those behind it, so payee_name is looked up again
    // for each use below rather than kept as a number.
    act(doc.remove(doc.find("currency_2")));
    FieldPlacement bigger = doc.fields()[doc.find("payee_name")];
    bigger.size = 12;
    bigger.bold = false;
    bigger.key = "ignored";  // a change keeps the field's key
    act(doc.change(doc.find("payee_name"), bigger));
    act(doc.set_image("/forms/other.png"));
    const LayoutDocument end = doc;

    EXPECT_DOUBLE_EQ(doc.fields()[0].x_mm, start.fields()[0].x_mm + 1.5);
    EXPECT_DOUBLE_EQ(doc.fields()[0].y_mm, start.fields()[0].y_mm - 2.0);
    EXPECT_EQ(doc.fields().back().key, "purpose");
    // For a key that is not placed, find gives the number of fields, one past the last index. A
    // result must be checked against that before it is used as an index.
    EXPECT_EQ(doc.find("currency_2"), doc.fields().size());
    EXPECT_EQ(doc.fields()[doc.find("payee_name")].size, 12);
    EXPECT_EQ(doc.image(), "/forms/other.png");

    // Undo runs backwards, so that each edit is reverted from the very state it produced: the
    // image change, made last, goes first and the move goes last.
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        doc.revert(*it);
    expect_same_fields(doc.fields(), start.fields());
    EXPECT_EQ(doc.image(), "/forms/scan.png");
    // Redo uses the same edit objects in their first order, so reverting an edit must not spoil it
    // for a second apply.
    for (const auto& e : done)
        doc.apply(e);
    expect_same_fields(doc.fields(), end.fields());
    EXPECT_EQ(doc.image(), "/forms/other.png");
}

TEST(LayoutDocumentTest, NudgesAddUpToWhatTheUserCounted)
{
    LayoutDocument doc = LayoutDocument::from_builtin("");
    const double x = doc.fields()[0].x_mm;
    const double y = doc.fields()[0].y_mm;
    // Plain repeated addition of 0.1 can gather rounding errors, and the checks below use exact
    // equality. They hold when the stored position equals the total rounded to a hundredth: from x
    // = 20 the seven steps must give round(2070) / 100 = 20.7.
    for (int i = 0; i < 7; ++i)
        doc.apply(doc.move(0, 0.1, 0));
    for (int i = 0; i < 3; ++i)
        doc.apply(doc.move(0, 0, -0.1));
    // 0.1 has no exact binary form; the stored position does not drift.
    EXPECT_EQ(doc.fields()[0].x_mm, std::round((x + 0.7) * 100) / 100);
    EXPECT_EQ(doc.fields()[0].y_mm, std::round((y - 0.3) * 100) / 100);
}

TEST(LayoutDocumentTest, AddTakesOnlyKnownKeysNotYetPlaced)
{
    // No edit here is applied, so each key is judged against the built-in table alone and the
    // calls don't affect one another.
    LayoutDocument doc = LayoutDocument::from_builtin("");
    EXPECT_THROW(doc.add("location"), Error);       // placed by the built-in table
    EXPECT_THROW(doc.add("location_2_2"), Error);   // places nothing
    EXPECT_THROW(doc.add("nonsense"), Error);
    EXPECT_NO_THROW(doc.add("invoice_number_2"));
    EXPECT_NO_THROW(doc.add("amount_words_2"));
}

// GoogleTest builds a new fixture object for each test, so each one has a TempAppDir of its own.
class LayoutSaveTest : public ::testing::Test {
protected:
    TempAppDir dir;
};

TEST_F(LayoutSaveTest, ANewLayoutPrintsWhereTheBuiltInPositionsDo)
{
    DraftView r;
    r.set("location", std::string("Sfax"));
    r.set("date", std::string("15/01/2024"));
    r.set("amount", 1234.5);
    r.set("currency", std::string("TND"));
    r.set("account_number", std::string("12345678901234567890"));
    r.set("bank_address", std::string("Avenue Bourguiba"));

    const std::string path = dir.file("form_layout.json");
    LayoutDocument::from_builtin("").save(path);
    const auto builtin = bill_text_runs(r, std::nullopt);
    const auto saved = bill_text_runs(r, read_form_layout(path));
    // The loop indexes both lists, so their sizes must agree first. The tolerance follows from the
    // unit: 0.01 mm is 0.01 * 72 / 25.4 = 0.028 pt, just under 0.03.
    ASSERT_EQ(saved.size(), builtin.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i].text, builtin[i].text);
        // Kept to 0.01 mm: within 0.03 pt of the table.
        EXPECT_NEAR(saved[i].x_pt, builtin[i].x_pt, 0.03) << saved[i].field;
        EXPECT_NEAR(saved[i].y_pt, builtin[i].y_pt, 0.03) << saved[i].field;
        EXPECT_EQ(saved[i].size, builtin[i].size);
        EXPECT_EQ(saved[i].bold, builtin[i].bold);
        EXPECT_NEAR(saved[i].max_width_pt, builtin[i].max_width_pt, 0.03);
    }
}

TEST_F(LayoutSaveTest, SavedAndReadBackInTheOrderShown)
{
    // The input is loose on purpose of the checks at the end: a number given as the text "12.5"
    // must be read as 12.5, a bold of 0 as false, and a field may leave out some or all of its
    // members.
    dir.write("in.json", R"({"fields": {"amount": {"x_mm": "12.5", "y_mm": 20, "size": 11, "bold": 0},
                                        "payee_name": {"x_mm": 3, "max_width_mm": 40},
                                        "date": {}}})");
    LayoutDocument doc = LayoutDocument::from_file(dir.file("in.json"));
    doc.apply(doc.remove(doc.find("payee_name")));
    doc.apply(doc.add("payee_name_2"));
    doc.apply(doc.add("amount_2"));
    const std::string out = dir.file("out.json");
    doc.save(out);

    // ordered_json keeps the members as they stand in the file. Plain nlohmann::json would sort
    // the keys and hide the order that is tested here.
    const auto json = nlohmann::ordered_json::parse(dir.read("out.json"));
    std::vector<std::string> order;
    for (const auto& [key, v] : json.at("fields").items())
        order.push_back(key);
    // The removed field is gone, date keeps its place behind amount, and the two added fields
    // follow in the order they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"amount", "date", "payee_name_2", "amount_2"}));
    EXPECT_FALSE(json.contains("image"));
    expect_same_fields(read_form_layout(out).fields, doc.fields());
    EXPECT_EQ(doc.fields()[0].x_mm, 12.5);
    EXPECT_FALSE(doc.fields()[0].bold);
}

struct ImageCase {
    const char* name;
    const char* image;     // relative to the test folder, or absolute
    const char* expected;  // the "image" member written; "<abs>" for the absolute path
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from LayoutSaveTest.
class ImagePathTest : public LayoutSaveTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImagePathTest, RelativeWhenTheScanLiesInTheLayoutsFolder)
{
    const auto& c = GetParam();
    // Only folders are made and no image file, so both the save and the reading back must work out
    // the path without the scan being there.
    std::filesystem::create_directories(dir.file("layouts/scans"));
    // A leading slash marks an absolute path, which is used unchanged. front() needs a non-empty
    // string, so a new case must not have an empty image.
    const std::string image = std::string(c.image).front() == '/' ? c.image : dir.file(c.image);
    LayoutDocument doc = LayoutDocument::from_builtin(image);
    const std::string path = dir.file("layouts/bank.json");
    doc.save(path);

    const auto json = nlohmann::ordered_json::parse(dir.read("layouts/bank.json"));
    const std::string expected = std::string(c.expected) == "<abs>" ? image : c.expected;
    EXPECT_EQ(json.at("image"), expected);
    EXPECT_EQ(json.begin().key(), "image");
    // Read back, it names the same file.
    EXPECT_EQ(LayoutDocument::from_file(path).image(), utf8_of(fs_path(image).lexically_normal()));
}

// "sibling_with_prefix" guards against comparing paths as text: "layouts2" starts with "layouts"
// yet is another folder. "dotted" leaves the folder and comes back, so it lies inside once the
// path is normalised. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePathTest,
    ::testing::Values(ImageCase{"beside", "layouts/scan.png", "scan.png"},
                      ImageCase{"below", "layouts/scans/bank.jpg", "scans/bank.jpg"},
                      ImageCase{"dotted", "layouts/../layouts/scans/x.png", "scans/x.png"},
                      ImageCase{"above", "scan.png", "<abs>"},
                      ImageCase{"sibling_with_prefix", "layouts2/scan.png", "<abs>"},
                      ImageCase{"elsewhere", "/srv/forms/scan.png", "<abs>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutSaveTest, WhatIsSavedReadsBackAsTheSameLayout)
{
    // Values no nudge made: a width of 0.004 mm (once saved as 0, which the
    // reader refuses), fractions past the hundredth, a key only another
    // program knows.
    dir.write("in.json", R"({"fields": {"payee_name": {"x_mm": 12.345678, "y_mm": -0.005, "size": 9.25,
                                                       "max_width_mm": 0.004},
                                        "vendor_note": {"x_mm": 131.76389, "bold": false}}})");
    const LayoutDocument doc = LayoutDocument::from_file(dir.file("in.json"));
    // save returns the text it wrote, which must match the file byte for byte.
    const std::string written = doc.save(dir.file("out.json"));
    EXPECT_EQ(written, dir.read("out.json"));
    EXPECT_TRUE(LayoutDocument::from_file(dir.file("out.json")) == doc);
    // The two files are compared through the reader as well, so a value rounded on loading cannot
    // pass unseen: 12.345678 must not come back as 12.35.
    expect_same_fields(read_form_layout(dir.file("out.json")).fields, read_form_layout(dir.file("in.json")).fields);
}

// Every layout of the fuzz corpus the program reads: the editor saves it so
// that it reads back the same, or refuses and writes nothing.
TEST_F(LayoutSaveTest, TheCorpusRoundTrips)
{
    // directory_iterator throws when the folder does not exist, so a wrong path fails the test.
    const auto corpus = std::filesystem::path(VELMORA_EXAMPLES_DIR).parent_path() / "fuzz/corpus/layout_fuzz";
    int saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Both files of the previous round have to go: copy_file fails when its target exists, and
        // an old out.json would break the check that a refused save writes nothing.
        std::filesystem::remove(dir.file("in.json"));
        std::filesystem::remove(dir.file("out.json"));
        std::filesystem::copy_file(entry.path(), dir.file("in.json"));
        // Declared outside the try block so that the document outlives it, and optional because
        // there is nothing to hold until reading succeeds.
        std::optional<LayoutDocument> doc;
        try {
            doc = LayoutDocument::from_file(dir.file("in.json"));
        } catch (const Error&) {
            continue;  // refused when read: the editor never opens it
        }
        try {
            doc->save(dir.file("out.json"));
        } catch (const Error&) {
            EXPECT_FALSE(std::filesystem::exists(dir.file("out.json")));
            continue;
        }
        ++saved;
        EXPECT_TRUE(LayoutDocument::from_file(dir.file("out.json")) == *doc);
        expect_same_fields(read_form_layout(dir.file("out.json")).fields,
                           read_form_layout(dir.file("in.json")).fields);
    }
    // Without this the test would pass even if every file were refused.
    EXPECT_GE(saved, 5);
}

TEST_F(LayoutSaveTest, ALayoutTheProgramCouldNotReadBackIsNotWritten)
{
    apply_language("en");
    // Readable, yet too large once written one field to a line: 20,000
    // fields with long keys.
    std::string big = R"({"fields": {"amount": {})";
    // The number in front makes each key unique. The text comes to about 3.81 million bytes, below
    // the 4,194,304 bytes of the 4096 KB named in the message. That leaves some 19 bytes a field,
    // which the line breaks and spacing of the written form use up.
    for (int i = 0; i < 20000; ++i)
        big += ",\"" + std::to_string(i) + std::string(180, 'k') + "\":{}";
    big += "}}";
    dir.write("big.json", big);
    const LayoutDocument large = LayoutDocument::from_file(dir.file("big.json"));

    LayoutDocument empty = LayoutDocument::from_builtin("");
    while (!empty.fields().empty())
        empty.apply(empty.remove(0));

    // Puts a known file in place, expects the save to throw, checks that the file is unchanged and
    // returns the message. If the save goes through, the failure is recorded and the message stays
    // empty.
    auto refused = [&](const LayoutDocument& doc) -> std::string {
        dir.write("form_layout.json", "{}");
        std::string message;
        try {
            doc.save(dir.file("form_layout.json"));
            ADD_FAILURE() << "saved " << doc.fields().size() << " fields";
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(dir.read("form_layout.json"), "{}");
        return message;
    };
    const std::string too_large = refused(large);
    // The 20,000 generated fields and "amount" make 20001.
    EXPECT_NE(too_large.find("20001"), std::string::npos) << too_large;
    EXPECT_NE(too_large.find("4096 KB"), std::string::npos) << too_large;
    EXPECT_EQ(refused(empty), t("editor_save_no_field"));
}

TEST_F(LayoutSaveTest, AnUnusableLayoutIsRefusedAndTheFileKept)
{
    dir.write("form_layout.json", R"({"fields": {"date": {}}})");
    LayoutDocument doc = LayoutDocument::from_builtin("");
    FieldPlacement tiny = doc.fields()[0];
    tiny.size = 0.5;
    LayoutDocument bad = doc;
    // The edit itself accepts a size of 0.5; the refusal comes only with save.
    bad.apply(bad.change(0, tiny));
    EXPECT_THROW(bad.save(dir.file("form_layout.json")), Error);
    EXPECT_EQ(dir.read("form_layout.json"), R"({"fields": {"date": {}}})");
}

}  // namespace
}  // namespace bank_draft
