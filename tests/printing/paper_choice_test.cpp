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
    const Case cases[] = {
        {175000, 115000, true},  {180000, 120000, true},  {170000, 110000, true}, {178000, 112000, true},
        {181000, 115000, false}, {175000, 121000, false}, {169999, 115000, false},
        {115000, 175000, false},  // the bill turned upright
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_bill_size(c.cx, c.cy), c.match) << c.cx << " x " << c.cy;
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
    const std::vector<FormRecord> forms = {{"A4", 210000, 297000}, {BILL_FORM_NAME, 175000, 115000},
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
    const std::vector<FormRecord> forms = {{"Cheque", 178000, 112000}, {BILL_FORM_NAME, 175000, 115000},
                                           {"Upright", 115000, 175000}};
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

}  // namespace
}  // namespace bank_draft
