#pragma once

#include <QString>

namespace bank_draft {

// Qt reads '&' in a button, tab or menu caption as a mnemonic marker
// ("Payee & Status" would lose its ampersand); doubled, it shows as itself.
inline QString mnemonic_free(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The caption with its mnemonic: Alt and its first letter that no caption
// beside it (`taken`) uses yet reach it, in whichever language it is in.
inline QString with_mnemonic(const QString& text, QString& taken)
{
    QString out = mnemonic_free(text);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i].toLower();
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z') && !taken.contains(c)) {
            taken += c;
            out.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return out;
}

}  // namespace bank_draft
