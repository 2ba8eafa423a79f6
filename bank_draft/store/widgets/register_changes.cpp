#include "register_changes.h"

#include "widgets/qt_text.h"

#include <QMetaObject>

namespace bank_draft {

RegisterChanges::RegisterChanges(const std::string& location, QObject* parent, RegisterWatchPace pace)
    : QObject(parent)
{
    watch_ = std::make_unique<RegisterWatch>(
        location,
        [this](const std::vector<std::string>& tables) {
            QStringList names;
            for (const std::string& table : tables)
                names << qs(table);
            // Posted, so that whoever listens runs on this object's thread;
            // a report still queued when the object goes is dropped with it.
            QMetaObject::invokeMethod(this, [this, names] { emit changed(names); }, Qt::QueuedConnection);
        },
        pace);
}

RegisterChanges::~RegisterChanges()
{
    // The watch's thread stops before the object it posts to is gone.
    watch_.reset();
}

}  // namespace bank_draft
