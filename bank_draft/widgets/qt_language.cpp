/*
 * Swaps the translator that supplies Qt's own texts: the old one goes first, then the first folder
 * with a matching file provides the new one.
 */
#include "qt_language.h"

#include "widgets/qt_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace bank_draft {

bool use_qt_language(const std::string& lang)
{
    // Keeps the translator alive between calls, since QCoreApplication does not take ownership of
    // it.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // The old translator is already gone here, so returning to English needs nothing more.
    if (lang == "en")
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QLocale locale(qs(lang));
    // Qt's own folder on Linux; beside the program where it is deployed with it.
    for (const QString& dir : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
        // For "fr", a file named qtbase_fr.qm in the folder satisfies this.
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator.get());
            installed = std::move(translator);
            return true;
        }
    }
    return false;
}

}  // namespace bank_draft
