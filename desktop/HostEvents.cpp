/*
 * Turns each event into text on the calling thread. The hostEvent signal then goes out from this
 * object's own thread.
 */
#include "desktop/HostEvents.h"

namespace sw::desktop {

void HostEvents::emit(std::string_view event, const boost::json::value& payload) {
    const QString name = QString::fromUtf8(event.data(), static_cast<qsizetype>(event.size()));
    const QString json = QString::fromStdString(boost::json::serialize(payload));
    // Queued, so the emitting worker returns at once instead of waiting for the window's thread.
    QMetaObject::invokeMethod(
        this, [this, name, json] { Q_EMIT hostEvent(name, json); }, Qt::QueuedConnection);
}

}  // namespace sw::desktop
