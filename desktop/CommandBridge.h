#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "app/CommandTable.h"

namespace sw::desktop {

// The page's side of the host's commands, published on the web channel as "commands". A call is
// answered later by the `replied` signal carrying the caller's id, so that slow commands (relayed
// requests, downloads, dialogs) never block the window's event loop.
class CommandBridge final : public QObject {
    Q_OBJECT
  public:
    static constexpr int MAX_CONCURRENT_COMMANDS = 256;

    explicit CommandBridge(const app::CommandTable& table, QObject* parent = nullptr);

    // Runs the command on the bridge's thread pool; the reply is {"ok":true,"value":…} or
    // {"ok":false,"error":"…"}.
    Q_INVOKABLE void call(int callId, const QString& name, const QString& argsJson);

    // Waits for running commands; false when some are still busy after the time given.
    bool waitForCommands(int msecs);

  Q_SIGNALS:
    void replied(int callId, const QString& replyJson);

  private:
    const app::CommandTable& table_;
    QThreadPool pool_;
};

}  // namespace sw::desktop
