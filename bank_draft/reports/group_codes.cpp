/*
 * Turns a draft's payee id or stored status into its group number within one field of a GroupSums.
 * Numbers already handed out never change there, so both classes can remember them. The sums are
 * held by reference and must outlive both.
 */
#include "group_codes.h"

#include "status_text.h"

namespace bank_draft {
namespace {

constexpr std::int64_t DENSE_IDS = 1 << 20;
constexpr std::uint32_t UNKNOWN = UINT32_MAX;
constexpr std::size_t STATUS_CODES_KEPT = 16;

}  // namespace

PayeeCodes::PayeeCodes(Connection& conn, GroupSums& sums, std::size_t field) : names_(conn), sums_(sums), field_(field)
{
}

std::uint32_t PayeeCodes::of(std::optional<std::int64_t> id)
{
    // A missing or negative id, or one from 1048576 up, bypasses the vector, which bounds its
    // size.
    if (!id || *id < 0 || *id >= DENSE_IDS)
        return sums_.code(field_, names_.of(id));
    const auto i = static_cast<std::size_t>(*id);
    if (i >= codes_.size())
        codes_.resize(i + 1, UNKNOWN);
    if (codes_[i] == UNKNOWN)
        codes_[i] = sums_.code(field_, names_.of(id));
    return codes_[i];
}

std::uint32_t StatusCodes::of(std::optional<std::string_view> stored)
{
    if (!stored)
        return sums_.code(field_, std::nullopt);
    for (const auto& [text, code] : seen_)
        if (text == *stored)
            return code;
    const std::uint32_t code = sums_.code(field_, status_in_language(*stored));
    if (seen_.size() < STATUS_CODES_KEPT)
        seen_.emplace_back(std::string(*stored), code);
    return code;
}

}  // namespace bank_draft
