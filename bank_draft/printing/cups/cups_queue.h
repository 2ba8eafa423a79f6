#pragma once

#include "printing/cups/queue_paper.h"

#include <cups/cups.h>

#include <string>

namespace bank_draft {

// One CUPS destination with its supported and default attributes, opened on
// the default connection for one operation.
class Queue {
public:
    explicit Queue(const std::string& name);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    bool ok() const { return dest_ && info_; }
    cups_dest_t* dest() const { return dest_; }
    cups_dinfo_t* info() const { return info_; }

    ipp_attribute_t* default_value(const char* option) const;
    ipp_attribute_t* supported(const char* option) const;

private:
    cups_dest_t* dest_ = nullptr;
    cups_dinfo_t* info_ = nullptr;
};

// The queue's papers: its named sizes, its default, its custom range.
QueuePapers read_papers(const Queue& q);

// The queue's default resolution, in dots per inch.
struct Resolution {
    int x = 0, y = 0;
};
Resolution read_resolution(const Queue& q);

}  // namespace bank_draft
