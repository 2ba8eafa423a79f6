#pragma once

#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in kB: "VmRSS" (held now) or "VmHWM" (the peak).
inline double status_kb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    return 0;
}

// Sets the peak ("VmHWM") back to what the process holds now.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
