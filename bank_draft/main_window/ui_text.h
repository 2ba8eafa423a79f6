#pragma once

#include <QString>

#include <array>

namespace bank_draft {

// The notebook's tab texts by index.
inline constexpr std::array<const char*, 6> kTabKeys = {"tab_drafts",         "tab_monthly", "tab_payee_monthly",
                                                        "tab_status_monthly", "tab_charts",  "tab_due_dates"};

// Qt reads '&' in a button, tab or menu caption as a mnemonic marker
// ("Payee & Status" would lose its ampersand); doubled, it shows as itself.
inline QString mnemonic_free(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace bank_draft
