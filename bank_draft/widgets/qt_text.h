/*
 * Converts text between UTF-8 standard strings and Qt's UTF-16 QString, making a new string each
 * time.
 */
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace bank_draft {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace bank_draft
