/*
 * Checks which paper a print queue is given for a requested name and size, and how that paper
 * converts to whole points. Fixed queue descriptions and small request builders feed
 * choose_queue_paper, and the chosen paper goes on to sheet_points or floor_to_points. Paper sizes
 * are in hundredths of a millimetre, requests in tenths. The constants build on one another, so
 * their order in the file matters.
 */
#include "printing/cups/queue_paper.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

const QueuePaper A4{"iso_a4_210x297mm", "A4", 21000, 29700, 300, 400, 500, 600};
const QueuePaper A5{"iso_a5_148x210mm", "A5", 14800, 21000, 300, 400, 500, 600};

// Reads A4 and A5 while WIDE, FIXED and TALL are being initialised, so both papers must stay
// defined above them. A4 is the default of each queue.
QueuePapers queue(std::optional<QueuePapers::Range> custom) { return {{A4, A5}, A4, custom}; }
// The three queues of the lab, in miniature.
const QueuePapers WIDE = queue(QueuePapers::Range{7620, 21590, 7620, 35560, 300, 400, 500, 600});
const QueuePapers FIXED = queue(std::nullopt);
// The range gives smallest and largest width, then smallest and largest length: here nothing
// shorter than 140 mm.
const QueuePapers TALL = queue(QueuePapers::Range{10000, 21590, 14000, 35560, 500, 500, 500, 500});

// A request, its size in tenths of a millimetre.
PaperRequest ask(std::optional<std::string> name, std::optional<std::pair<int, int>> size)
{
    PaperRequest r;
    r.form_name = std::move(name);
    // Without a size the request keeps its initial one, which is how a name is asked for alone.
    if (size)
        r.size = std::make_pair(Length{size->first * 100}, Length{size->second * 100});
    return r;
}

TEST(ChooseQueuePaper, KeepsWhatTheQueueCanTakeAndOtherwiseItsDefault)
{
    struct Case {
        const char* what;
        const QueuePapers& papers;
        PaperRequest request;
        std::string media;
        int width, length;
    };
    const std::string bill = "custom_174.98x114.66mm_174.98x114.66mm";
    for (const Case& c : {
             // A known name wins over the size: "A5" with 175 x 115 mm still gives A5. A size
             // matches a listed paper at 0.4 mm off (210.4 against 210) but not at 0.6.
             Case{"nothing asked", WIDE, ask(std::nullopt, std::nullopt), A4.media, 21000, 29700},
             Case{"a paper by name", WIDE, ask("A5", std::pair{1750, 1150}), A5.media, 14800, 21000},
             Case{"a paper by keyword", FIXED, ask("iso_a5_148x210mm", std::nullopt), A5.media, 14800, 21000},
             Case{"an unknown name alone", WIDE, ask("Bill", std::nullopt), A4.media, 21000, 29700},
             Case{"a paper by size", FIXED, ask("Mine", std::pair{1480, 2104}), A5.media, 14800, 21000},
             Case{"half a millimetre off is too far", FIXED, ask("Mine", std::pair{1480, 2106}), A4.media, 21000,
                  29700},
             // Rounded down to whole points: 496 x 325 pt.
             Case{"the bill in the custom range", WIDE, ask("Bill", std::pair{1750, 1150}), bill, 17498, 11466},
             Case{"no custom sizes", FIXED, ask("Bill", std::pair{1750, 1150}), A4.media, 21000, 29700},
             Case{"below the minimum height", TALL, ask("Bill", std::pair{1750, 1150}), A4.media, 21000, 29700},
             // 140 mm is 396.85 pt: 396 pt is 139.70 mm, under the minimum.
             Case{"the minimum itself, once rounded", TALL, ask("probe", std::pair{1750, 1400}), A4.media, 21000,
                  29700},
             Case{"just above it", TALL, ask("probe", std::pair{1750, 1410}),
                  "custom_174.98x140.76mm_174.98x140.76mm", 17498, 14076},
             // A driver clamps the length; the printable area shows it was not kept.
             Case{"longer than the maximum", WIDE, ask("probe", std::pair{1750, 5000}),
                  "custom_174.98x355.6mm_174.98x355.6mm", 17498, 35560},
             Case{"wider than the maximum", WIDE, ask("probe", std::pair{2200, 1500}), A4.media, 21000, 29700},
         }) {
        const QueuePaper p = choose_queue_paper(c.papers, c.request);
        EXPECT_EQ(p.media, c.media) << c.what;
        EXPECT_EQ(p.width, c.width) << c.what;
        EXPECT_EQ(p.length, c.length) << c.what;
    }
}

TEST(SheetPoints, CustomSizesRoundDownAndTheQueuesOwnToTheNearestPoint)
{
    // 210 mm is 595.28 pt and gives 595, while 297 mm is 841.89 pt and gives 842.
    EXPECT_EQ(sheet_points(A4), std::make_pair(595, 842));
    EXPECT_EQ(sheet_points(A5), std::make_pair(420, 595));
    EXPECT_EQ(sheet_points(choose_queue_paper(WIDE, ask("Bill", std::pair{1750, 1150}))), std::make_pair(496, 325));
}

TEST(ChooseQueuePaper, CustomPaperKeepsTheAskedNameAndTheRangeMargins)
{
    const QueuePaper p = choose_queue_paper(TALL, ask("Custom", std::pair{1750, 1500}));
    EXPECT_EQ(p.name, "Custom");
    EXPECT_EQ(std::vector<int>({p.left, p.right, p.top, p.bottom}), std::vector<int>({500, 500, 500, 500}));
    // The whole points come back from the hundredths the queue is given.
    EXPECT_EQ(floor_to_points(p.width), 496);
    // 150 mm is 425.2 pt, cut to 425, which is 149.9306 mm. The length must be stored rounded up,
    // as 14994: 14993 would floor back to 424.
    EXPECT_EQ(floor_to_points(p.length), 425);
}

}  // namespace
}  // namespace bank_draft
