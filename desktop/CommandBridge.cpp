#include "desktop/CommandBridge.h"

namespace sw::desktop {
CommandBridge::CommandBridge(const app::CommandTable& table, QObject* parent)
    : QObject(parent), table_(table) {
    // Commands mostly wait: on the network (relayed requests, downloads, an export), on the disk
    // or on a dialog. Every call the page can have in flight gets a thread, so slow ones never
    // hold back quick ones; idle threads end after the pool's expiry time.
    pool_.setMaxThreadCount(MAX_CONCURRENT_COMMANDS);
}

void CommandBridge::call(int callId, const QString& name, const QString& argsJson) {
    pool_.start([this, callId, name = name.toStdString(), args = argsJson.toStdString()] {
        const QString reply = QString::fromStdString(table_.call(name, args));
        QMetaObject::invokeMethod(
            this, [this, callId, reply] { Q_EMIT replied(callId, reply); }, Qt::QueuedConnection);
    });
}

bool CommandBridge::waitForCommands(int msecs) {
    return pool_.waitForDone(msecs);
}

}  // namespace sw::desktop
