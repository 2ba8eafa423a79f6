#pragma once

#include "printing/length.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bank_draft {

// A paper as a print queue describes it, in hundredths of a millimetre.
struct QueuePaper {
    std::string media;  // the keyword sent with a job, e.g. "iso_a4_210x297mm"
    std::string name;   // the form name shown, e.g. "A4"
    int width = 0, length = 0;
    int left = 0, right = 0, top = 0, bottom = 0;  // margins
    bool operator==(const QueuePaper&) const = default;
};

struct QueuePapers {
    std::vector<QueuePaper> fixed;
    QueuePaper default_paper;
    // Custom sizes the queue takes, and their margins; none when it takes none.
    struct Range {
        int min_width, max_width, min_length, max_length;
        int left, right, top, bottom;
    };
    std::optional<Range> custom;
};

// What a job asks for: a paper by name, by size, or both; neither is the
// queue's default.
struct PaperRequest {
    std::optional<std::string> form_name;
    std::optional<std::pair<Length, Length>> size;
};

// The paper a queue really prints on for a request, decided as a driver
// would (CUPS itself keeps any media asked and cancels the job later): a paper of the queue named as asked; else one of its papers of the
// asked size (within half a millimetre); else the asked size itself when it
// lies in the custom range once rounded down to whole points, as the queue
// will round it, a length beyond the range cut at its longest; else the
// queue's default paper.
QueuePaper choose_queue_paper(const QueuePapers& papers, const PaperRequest& request);

// The sheet in whole points, as the queue lays a page on it: custom sizes
// rounded down, its own papers to the nearest point (A4 is 595 x 842). A
// page of any other size would be centred on the sheet.
std::pair<int, int> sheet_points(const QueuePaper& paper);

// Hundredths of a millimetre rounded down to whole points, and back.
int floor_to_points(int hundredths_mm);
int points_to_hundredths(int points);

}  // namespace bank_draft
