/*
 * Checks how papers and printers are offered and preselected for a bill, on plain lists without a
 * printer. paper_entries() puts a form of bill size first, or the built-in bill paper if there is
 * none, then the other forms in their given order, then the printer default, an entry without a
 * paper. preselected_paper() and preselected_printer() return an index into such lists and end at
 * 0 when nothing better is found. Sizes are in micrometres: 175000 is 175 mm.
 */
#include "printing/paper_choice.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

TEST(PaperChoice, BillSizeMatchesWithin5MmOnEachAxisWithoutTurning)
{
    struct Case {
        long cx, cy;
        bool match;
    };
    // The limits themselves still match: 170000 and 180000 are in, 169999 and 181000 are out. One
    // axis out of range is enough to fail.
    const Case cases[] = {
        {175000, 115000, true},  {180000, 120000, true},  {170000, 110000, true}, {178000, 112000, true},
        {181000, 115000, false}, {175000, 121000, false}, {169999, 115000, false},
        {115000, 175000, false},  // the bill turned upright
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_bill_size(Length{c.cx}, Length{c.cy}), c.match) << c.cx << " x " << c.cy;
}

const std::string DEFAULT = "Printer default";

TEST(PaperChoice, APrinterWithoutFormsOffersTheBuiltInBillPaperThenItsDefault)
{
    const std::vector<PaperEntry> expected = {
        {"Bill Of Exchange 175x115  (175 x 115 mm)", PaperSpec{BILL_FORM_NAME, 175000, 115000}},
        {DEFAULT, std::nullopt},
    };
    EXPECT_EQ(paper_entries({}, DEFAULT), expected);
}

TEST(PaperChoice, TheRegisteredBillFormComesFirstAndIsNotListedTwice)
{
    const std::vector<PaperSpec> forms = {{"A4", 210000, 297000}, {BILL_FORM_NAME, 175000, 115000},
                                           {"Letter", 215900, 279400}};
    const std::vector<PaperEntry> expected = {
        {"Bill Of Exchange 175x115  (175 x 115 mm)", PaperSpec{BILL_FORM_NAME, 175000, 115000}},
        {"A4", PaperSpec{"A4", 210000, 297000}},
        {"Letter", PaperSpec{"Letter", 215900, 279400}},
        {DEFAULT, std::nullopt},
    };
    EXPECT_EQ(paper_entries(forms, DEFAULT), expected);
}

TEST(PaperChoice, TheFirstBillSizeFormWinsWithItsOwnSize)
{
    const std::vector<PaperSpec> forms = {{"Cheque", 178000, 112000}, {BILL_FORM_NAME, 175000, 115000},
                                           {"Upright", 115000, 175000}};
    // Cheque is 3 mm off on each axis, so it counts as bill size and leads. Its label shows the
    // nominal 175 x 115 mm while its PaperSpec keeps the real 178 x 112 mm. The later bill form
    // becomes an ordinary entry under its bare name.
    const std::vector<PaperEntry> expected = {
        {"Cheque  (175 x 115 mm)", PaperSpec{"Cheque", 178000, 112000}},
        {BILL_FORM_NAME, PaperSpec{BILL_FORM_NAME, 175000, 115000}},
        {"Upright", PaperSpec{"Upright", 115000, 175000}},
        {DEFAULT, std::nullopt},
    };
    EXPECT_EQ(paper_entries(forms, DEFAULT), expected);
}

TEST(PaperChoice, TheDefaultPrinterIsPreselectedWhenListedElseTheFirst)
{
    const std::vector<std::string> printers = {"A", "B", "C"};
    EXPECT_EQ(preselected_printer(printers, "B"), 1u);
    EXPECT_EQ(preselected_printer(printers, "Z"), 0u);
    EXPECT_EQ(preselected_printer(printers, std::nullopt), 0u);
}

// The choice last made for a bill comes back while the lists still hold it.
TEST(PaperChoice, TheLastChoiceIsPreselectedWhileItIsStillOffered)
{
    // The entries come out as 0 the bill form, 1 A4, 2 Letter, 3 the printer default; the expected
    // indexes below refer to this order.
    const std::vector<PaperEntry> entries = paper_entries(
        {{"A4", 210000, 297000}, {BILL_FORM_NAME, 175000, 115000}, {"Letter", 215900, 279400}}, DEFAULT);
    PrintChoice choice;
    remember_print_choice(choice, "Office", PaperSpec{"Letter", 215900, 279400});
    // The second call replaces the last printer but leaves the paper remembered for Office, as the
    // checks after the loop show.
    remember_print_choice(choice, "Lab", std::nullopt);
    EXPECT_EQ(choice.printer, "Lab");

    struct Case {
        const char* name;
        std::string printer;
        // An empty inner optional is a choice too: the printer default.
        std::optional<std::optional<std::string>> remembered;  // none: nothing for this printer
        std::size_t expected;
    };
    const Case cases[] = {
        {"a form of the printer", "Office", std::optional<std::string>("Letter"), 2},
        {"the bill form itself", "Office", std::optional<std::string>(BILL_FORM_NAME), 0},
        {"the default paper", "Office", std::optional<std::string>(), 3},
        {"a form no longer listed", "Office", std::optional<std::string>("A3"), 0},
        {"nothing remembered", "Office", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        PrintChoice own;
        // Unwraps the outer optional only, so a remembered default is stored as an empty value,
        // while with nothing remembered the printer has no key at all.
        if (c.remembered)
            own.papers[c.printer] = *c.remembered;
        EXPECT_EQ(preselected_paper(entries, own, c.printer), c.expected) << c.name;
        // Remembered on one printer only.
        EXPECT_EQ(preselected_paper(entries, own, "Other"), 0u) << c.name;
    }
    EXPECT_EQ(preselected_paper(entries, choice, "Office"), 2u);
    EXPECT_EQ(preselected_paper(entries, choice, "Lab"), 3u);

    const std::vector<std::string> printers = {"A", "B", "C"};
    // The printer used last goes before the default one while it is listed: C gives 2, Gone falls
    // back to B at 1.
    EXPECT_EQ(preselected_printer(printers, std::string("C"), std::string("B")), 2u);
    EXPECT_EQ(preselected_printer(printers, std::string("Gone"), std::string("B")), 1u);
    EXPECT_EQ(preselected_printer(printers, std::nullopt, std::nullopt), 0u);
}

}  // namespace
}  // namespace bank_draft
