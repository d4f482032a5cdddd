#pragma once

#include <QObject>
#include <QString>

#include "app/EventSink.h"

namespace sw::desktop {

// Host→page events, published on the web channel as "events". Commands emit from worker threads;
// the signal reaches the page from the window's thread.
class HostEvents final : public QObject, public app::EventSink {
    Q_OBJECT
  public:
    using QObject::QObject;
    void emit(std::string_view event, const boost::json::value& payload) override;

  Q_SIGNALS:
    void hostEvent(const QString& name, const QString& payloadJson);
};

}  // namespace sw::desktop
