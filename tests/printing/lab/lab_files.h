/*
 * Reads what the lab script noted, finds the documents that landed in a printer's output
 * directory, and measures them with pdfinfo or by rendering. A test keeps the set from received()
 * before it prints and hands it to new_document() afterwards, so files of earlier jobs do not
 * count. Page count and size then come from pdf_info(), the place of the ink from dark_box().
 */
#pragma once

// What the CUPS lab (tests/support/cups_lab.sh) tells and what its printers
// received, for the tests that print on it.

#include "render/raster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace bank_draft {

namespace fs = std::filesystem;

// The first line of a file the lab script wrote, or "".
inline std::string lab_note(const char* name)
{
    const char* dir = std::getenv("VELMORA_CUPS_LAB_DIR");
    std::string line;
    if (std::FILE* f = std::fopen((fs::path(dir ? dir : "") / name).c_str(), "r")) {
        char buf[512] = {};
        if (std::fgets(buf, sizeof buf, f))
            line.assign(buf, std::strcspn(buf, "\n"));
        std::fclose(f);
    }
    return line;
}

inline fs::path lab_out(const char* printer)
{
    // A non-empty `location` note takes the place of the directory in the environment; without the
    // note the variable must be set.
    const std::string moved = lab_note("location");
    return fs::path(moved.empty() ? std::getenv("VELMORA_CUPS_LAB_DIR") : moved) / "out" / printer;
}

inline std::set<fs::path> received(const char* printer)
{
    std::set<fs::path> files;
    // directory_iterator throws on a directory that is not there, so the printer's directory must
    // exist before its first job.
    for (const auto& e : fs::directory_iterator(lab_out(printer)))
        if (e.path().extension() != ".env" && e.path().extension() != ".prn")
            files.insert(e.path());
    return files;
}

// The document a printer received since `before`.
inline fs::path new_document(const char* printer, const std::set<fs::path>& before)
{
    // With several new files the first in path order is returned; an empty path means that nothing
    // arrived.
    for (const fs::path& p : received(printer))
        if (!before.count(p))
            return p;
    return {};
}

inline std::string run(const std::string& command)
{
    std::string out;
    // Only standard output is collected and the exit status is dropped: a failing command gives
    // whatever it printed, perhaps nothing.
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

struct PageInfo {
    int pages = 0;
    double width_pt = 0, height_pt = 0;
};
inline PageInfo pdf_info(const fs::path& pdf)
{
    PageInfo info;
    const std::string text = run("pdfinfo '" + pdf.string() + "'");
    // A label missing from the output leaves its field at 0.
    if (const auto at = text.find("Pages:"); at != std::string::npos)
        info.pages = std::atoi(text.c_str() + at + 6);
    if (const auto at = text.find("Page size:"); at != std::string::npos)
        std::sscanf(text.c_str() + at, "Page size: %lf x %lf", &info.width_pt, &info.height_pt);
    return info;
}

// The box holding every dark pixel of page 0 rendered at `dpi`.
struct Box {
    // Starts inside out, so the first dark pixel sets all four sides. A blank page keeps right and
    // bottom at -1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
inline Box dark_box(const fs::path& pdf, int dpi)
{
    const RgbImage img = render_pdf_page(pdf.string(), dpi);
    Box b;
    // Tests the first of a pixel's three bytes; right and bottom end one past the last dark pixel.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.row(y)[3 * x] < 128) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

}  // namespace bank_draft
