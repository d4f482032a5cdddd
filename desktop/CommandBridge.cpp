#include "desktop/CommandBridge.h"

namespace sw::desktop {
CommandBridge::CommandBridge(const app::CommandTable& table, QObject* parent)
    : QObject(parent), table_(table) {
    // Commands mostly wait on the network or the disk, so allow more than one per core.
    pool_.setMaxThreadCount(16);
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
