/*
 * Looks up a CUPS destination and reads its papers, margins and default resolution from what the
 * scheduler tells. The Queue object owns the destination and its info, and the reading functions
 * borrow both, so it has to outlive those calls. Sizes and margins stay in CUPS's hundredths of a
 * millimetre. The default paper is pieced together from two attributes, with the list of fixed
 * papers as a fallback, so that list must be filled first.
 */
#include "printing/cups/cups_queue.h"

#include <algorithm>
#include <cmath>

namespace bank_draft {

Queue::Queue(const std::string& name)
{
    dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (dest_)
        info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
}

Queue::~Queue()
{
    // Freed in the reverse order of the constructor. The checks cover a lookup that stopped part
    // way.
    if (info_)
        cupsFreeDestInfo(info_);
    if (dest_)
        cupsFreeDests(1, dest_);
}

// The attribute belongs to the destination info: callers must not free it or keep it beyond the
// life of this Queue.
ipp_attribute_t* Queue::default_value(const char* option) const
{
    return cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, option);
}

ipp_attribute_t* Queue::supported(const char* option) const
{
    return cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest_, info_, option);
}

namespace {

int member_int(ipp_t* col, const char* name)
{
    // A missing member reads as 0, which for the width tells read_papers that the size is still
    // unknown.
    ipp_attribute_t* a = ippFindAttribute(col, name, IPP_TAG_INTEGER);
    return a ? ippGetInteger(a, 0) : 0;
}

// The form name a user knows ("A4") for a media keyword.
std::string media_name(const char* keyword)
{
    // A keyword without a PWG entry, or whose entry has no PPD name, is shown as it is.
    pwg_media_t* pwg = pwgMediaForPWG(keyword);
    return pwg && pwg->ppd ? pwg->ppd : keyword;
}

// The smallest of the margins the queue supports on one side.
int smallest_margin(const Queue& q, const char* option)
{
    ipp_attribute_t* a = q.supported(option);
    if (!a || ippGetCount(a) == 0)
        return 0;
    int m = ippGetInteger(a, 0);
    for (int i = 1; i < ippGetCount(a); ++i)
        m = std::min(m, ippGetInteger(a, i));
    return m;
}

}  // namespace

QueuePapers read_papers(const Queue& q)
{
    QueuePapers papers;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, q.dest(), q.info(), 0);
    for (int i = 0; i < count; ++i) {
        cups_size_t s;
        if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, q.dest(), q.info(), i, 0, &s))
            papers.fixed.push_back({s.media, media_name(s.media), s.width, s.length, s.left, s.right, s.top, s.bottom});
    }
    // cupsGetDestMediaDefault falls back to Letter; the queue's own default is this.
    if (ipp_attribute_t* col = q.default_value("media-col")) {
        ipp_t* c = ippGetCollection(col, 0);
        ipp_attribute_t* size = ippFindAttribute(c, "media-size", IPP_TAG_BEGIN_COLLECTION);
        QueuePaper& d = papers.default_paper;
        if (size) {
            d.width = member_int(ippGetCollection(size, 0), "x-dimension");
            d.length = member_int(ippGetCollection(size, 0), "y-dimension");
        }
        d.left = member_int(c, "media-left-margin");
        d.right = member_int(c, "media-right-margin");
        d.top = member_int(c, "media-top-margin");
        d.bottom = member_int(c, "media-bottom-margin");
    }
    if (ipp_attribute_t* m = q.default_value("media")) {
        papers.default_paper.media = ippGetString(m, 0, nullptr);
        papers.default_paper.name = media_name(papers.default_paper.media.c_str());
        // A width still 0 means media-col gave no size. The listed paper with the same keyword
        // then replaces the whole default, margins and name included, and its own width stops
        // further matches.
        for (const QueuePaper& p : papers.fixed)
            if (p.media == papers.default_paper.media && papers.default_paper.width == 0)
                papers.default_paper = p;
    }
    if (ipp_attribute_t* sizes = q.supported("media-size")) {
        for (int i = 0; i < ippGetCount(sizes); ++i) {
            ipp_t* col = ippGetCollection(sizes, i);
            // Asking for the range type picks out the custom sizes: a fixed size has plain
            // integers here, finds no match and is skipped.
            ipp_attribute_t* x = ippFindAttribute(col, "x-dimension", IPP_TAG_RANGE);
            ipp_attribute_t* y = ippFindAttribute(col, "y-dimension", IPP_TAG_RANGE);
            if (!x || !y)
                continue;
            QueuePapers::Range r{};
            // ippGetRange returns the lower bound and writes the upper one through its last
            // argument.
            r.min_width = ippGetRange(x, 0, &r.max_width);
            r.min_length = ippGetRange(y, 0, &r.max_length);
            // Each side takes its own minimum over the whole queue, so the four margins need not
            // belong to one paper.
            r.left = smallest_margin(q, "media-left-margin");
            r.right = smallest_margin(q, "media-right-margin");
            r.top = smallest_margin(q, "media-top-margin");
            r.bottom = smallest_margin(q, "media-bottom-margin");
            papers.custom = r;
        }
    }
    return papers;
}

Resolution read_resolution(const Queue& q)
{
    Resolution r;
    if (ipp_attribute_t* a = q.default_value("printer-resolution")) {
        ipp_res_t units;
        r.x = ippGetResolution(a, 0, &r.y, &units);
        // The rest of the code counts in dots per inch. Rounding matters: 118 per centimetre is
        // 299.72 per inch and has to become 300, not 299.
        if (units == IPP_RES_PER_CM) {
            r.x = static_cast<int>(std::lround(r.x * 2.54));
            r.y = static_cast<int>(std::lround(r.y * 2.54));
        }
    }
    // One unusable axis replaces both, so the result does not mix a reported value with the
    // fallback, and callers can divide by it.
    if (r.x <= 0 || r.y <= 0)
        r = {300, 300};  // what a queue that names none prints at
    return r;
}

}  // namespace bank_draft
