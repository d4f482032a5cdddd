#include "desktop/CommandBridge.h"

#include <boost/json.hpp>

namespace sw::desktop {
CommandBridge::CommandBridge(const app::CommandTable& table, QObject* parent)
    : QObject(parent), table_(table) {
    // Commands mostly wait on the network or the disk, so allow more than one per core.
    pool_.setMaxThreadCount(16);
}

void CommandBridge::call(int callId, const QString& name, const QString& argsJson) {
    pool_.start([this, callId, name = name.toStdString(), args = argsJson.toStdString()] {
        boost::system::error_code ec;
        const boost::json::value parsed = boost::json::parse(args, ec);
        const app::CommandResult result =
            ec ? app::CommandResult::failure("invalid args for command " + name + ": " + ec.message())
               : table_.dispatch(name, parsed);
        const QString reply = QString::fromStdString(app::bridgeReply(result));
        QMetaObject::invokeMethod(
            this, [this, callId, reply] { Q_EMIT replied(callId, reply); }, Qt::QueuedConnection);
    });
}

bool CommandBridge::waitForCommands(int msecs) {
    return pool_.waitForDone(msecs);
}

}  // namespace sw::desktop
