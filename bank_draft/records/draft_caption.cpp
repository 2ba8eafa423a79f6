/*
 * Builds a one-line name for a draft, either from values given directly or from the stored record,
 * whose fields then go through the same joining code.
 */
#include "draft_caption.h"

#include "store/amount_format.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "translations.h"

namespace bank_draft {

std::string draft_caption_text(std::string_view serial, std::string_view payee, double amount,
                               std::string_view currency, std::string_view lang)
{
    std::string amount_text = fmt_amount(amount, 3, lang);
    if (!currency.empty())
        amount_text.append(" ").append(currency);
    std::string out;
    // The currency is already part of the amount here, so a space and not a comma stands between
    // them. A separator is added only once `out` holds something, so an empty serial leaves no
    // leading comma.
    for (std::string_view part : {serial, payee, std::string_view(amount_text)}) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += part;
    }
    return out;
}

std::optional<std::string> draft_caption(const std::string& db_path, std::int64_t id)
{
    Connection conn(db_path);
    const std::optional<DraftView> record = read_draft_view(conn, id);
    if (!record)
        return std::nullopt;
    return draft_caption_text(record->text("serial"), record->text("payee_name"), record->amount(),
                              record->text("currency"), language());
}

}  // namespace bank_draft
