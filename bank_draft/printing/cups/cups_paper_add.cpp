/*
 * Gives a queue a new named paper by editing its PPD. The size is first compared with the papers
 * already listed and with the queue's custom range, so no request is made for a paper that exists
 * or cannot fit. The PPD is then fetched into one temporary file, changed in memory, written to a
 * second one and sent back to the scheduler. Both files live until the function returns, whichever
 * way it ends.
 */
#include "printing/cups/cups_paper_add.h"

#include "printing/cups/ipp_status_text.h"
#include "printing/cups/ppd_paper.h"
#include "printing/print_error_text.h"

#include <cups/cups.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace bank_draft {

namespace {

constexpr double PT_PER_HUNDREDTH_MM = 72.0 / 2540.0;
constexpr int SAME_SIZE = 50;  // hundredths of a millimetre

// A temporary file removed on every path.
struct TempPath {
    // Stays empty until a file has been made, so the destructor has nothing to remove after a
    // failed attempt.
    std::string path;
    ~TempPath()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// Opens a new temporary file of the scheduler's and names it in `into`;
// below 0 when none could be made.
int open_temp(TempPath& into)
{
    char name[1024];
    const int fd = cupsTempFd(name, sizeof name);
    if (fd >= 0)
        into.path = name;
    return fd;
}

std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PaperAdded refused(PrintFailure why) { return {PaperAdded::Kind::failed, std::move(why)}; }
PaperAdded not_possible() { return refused(ipp_failure(IPP_STATUS_ERROR_NOT_POSSIBLE)); }
PaperAdded no_temp_file() { return refused(print_failure(errno, "print_err_temp_file")); }

}  // namespace

PaperAdded add_queue_paper(const std::string& printer, const QueuePapers& papers, const PaperSpec& paper)
{
    // Micrometres become the unit of the queue's papers: 175 mm is 175000 um, hence 17500. The
    // division drops any remainder.
    const int width = static_cast<int>(paper.width.um / 10);  // hundredths of a millimetre
    const int length = static_cast<int>(paper.height.um / 10);
    // Both sides must agree within half a millimetre, limit included. A paper with its sides
    // exchanged counts as a different one.
    for (const QueuePaper& p : papers.fixed)
        if (std::abs(p.width - width) <= SAME_SIZE && std::abs(p.length - length) <= SAME_SIZE)
            return {PaperAdded::Kind::exists, {}};
    const auto& range = papers.custom;
    if (!range || width < range->min_width || width > range->max_width || length < range->min_length ||
        length > range->max_length)
        return not_possible();

    // The queue's PPD as the scheduler serves it.
    TempPath original;
    {
        const int fd = open_temp(original);
        if (fd < 0)
            return no_temp_file();
        const std::string resource = "/printers/" + printer + ".ppd";
        // The descriptor is closed before the status is looked at, so a failed fetch does not leak
        // it, and the file is read back by name afterwards.
        const http_status_t got = cupsGetFd(CUPS_HTTP_DEFAULT, resource.c_str(), fd);
        ::close(fd);
        if (got != HTTP_STATUS_OK)
            return not_possible();  // a queue without a PPD names no papers of its own
    }
    const auto ppd = read_file(original.path);
    if (!ppd)
        return no_temp_file();
    // The PPD's keyword is the form's name without its blanks:
    // "BillOfExchange175x115" for the bill's own form.
    std::string keyword;
    for (char c : paper.form_name)
        if (c != ' ')
            keyword += c;
    // PPD lengths are in points, 72 to the inch of 2540 hundredths of a millimetre: a width of
    // 17500 becomes about 496.06. The margins come from the custom range, as the new paper has
    // none of its own.
    const PpdPaper added{keyword,
                         paper.form_name,
                         width * PT_PER_HUNDREDTH_MM,
                         length * PT_PER_HUNDREDTH_MM,
                         range->left * PT_PER_HUNDREDTH_MM,
                         range->bottom * PT_PER_HUNDREDTH_MM,
                         range->right * PT_PER_HUNDREDTH_MM,
                         range->top * PT_PER_HUNDREDTH_MM};
    const auto changed = ppd_with_paper(*ppd, added);
    if (!changed)
        return not_possible();
    TempPath replacement;
    {
        const int fd = open_temp(replacement);
        if (fd < 0)
            return no_temp_file();
        const bool written = ::write(fd, changed->data(), changed->size()) == static_cast<ssize_t>(changed->size());
        // Closing comes first in the condition so that it happens even after a short write. An
        // error on closing also counts, since data may fail to reach the disk only then.
        if (::close(fd) != 0 || !written)
            return no_temp_file();
    }
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // The call frees the request itself, and the replacement file must still exist while it runs.
    // Only the outcome matters, so the reply is freed at once and the status is read from
    // cupsLastError.
    ippDelete(cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, "/admin/", replacement.path.c_str()));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return refused(last_ipp_failure());
    return {PaperAdded::Kind::added, {}};
}

}  // namespace bank_draft
