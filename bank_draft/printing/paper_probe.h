#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bank_draft {

// Heights searched for a paper a printer honours, in whole millimetres.
inline constexpr int PROBE_MIN_MM = 80;
inline constexpr int PROBE_MAX_MM = 500;

// The smallest height from PROBE_MIN_MM to PROBE_MAX_MM that `honored`
// accepts, for a printer that honours every height from some threshold up;
// none when PROBE_MAX_MM is not honoured. At most 11 calls of `honored`.
std::optional<int> search_min_height(const std::function<bool(int)>& honored);

struct PaperProbe {
    double default_w = 0;  // printable size of the default paper, mm
    double default_h = 0;
    std::optional<int> min_h;
};

// Measures the printer's default paper, then searches the smallest 175 mm
// wide paper whose printable height moves more than 2 mm away from it.
// None when the default paper cannot be measured.
std::optional<PaperProbe> paper_probe(const std::string& printer);

}  // namespace bank_draft
