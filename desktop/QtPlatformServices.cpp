/*
 * Carries the program's platform requests to Qt and the desktop: picking a folder, handing
 * addresses, folders and local pages to the system opener, and selecting an item in the file
 * manager over the session bus. Each path or address is checked before it is handed on. The dialog
 * and the openers run through onGuiThread, so a worker thread calling in waits while the
 * application's thread does the work.
 */
#include "desktop/QtPlatformServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <filesystem>

#include "app/OpenableFolder.h"
#include "app/OpenablePage.h"
#include "desktop/ShellService.h"

namespace sw::desktop {
namespace {

// Runs the action at once when already on the application's thread. From any other thread it
// blocks until that thread has run it, so references captured by the action stay valid throughout.
template <typename F>
auto onGuiThread(F&& action) {
    using Result = decltype(action());
    if (QThread::currentThread() == QApplication::instance()->thread())
        return action();
    // Filled in by the queued call before invokeMethod returns.
    Result result{};
    QMetaObject::invokeMethod(
        QApplication::instance(), [&] { result = action(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<std::string> QtPlatformServices::pickFolder(const std::string& title,
                                                          const std::string& defaultPath) {
    return onGuiThread([&]() -> std::optional<std::string> {
        const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                                 fromUtf8(title), fromUtf8(defaultPath));
        // Cancelling the dialog yields an empty path, reported as no folder.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.toStdString();
    });
}

bool QtPlatformServices::openUrl(const std::string& url) {
    const QString address = fromUtf8(url);
    if (!ShellService::isOpenableUrl(address))
        return false;
    return onGuiThread([&] { return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)); });
}

bool QtPlatformServices::openFolder(const std::string& path) {
    // The system opener runs what it is given; only folders go to it, never a file. A folder that
    // does not exist is handed over: the file manager shows its default view.
    if (!app::isOpenableAsFolder(std::filesystem::path(path)))
        return false;
    return onGuiThread([&] { return QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(path))); });
}

bool QtPlatformServices::openPage(const std::string& path, const std::string& anchor) {
    if (!app::isOpenableAsPage(std::filesystem::path(path)))
        return false;
    return onGuiThread([&] {
        QUrl page = QUrl::fromLocalFile(fromUtf8(path));
        if (!anchor.empty())
            page.setFragment(fromUtf8(anchor));
        return QDesktopServices::openUrl(page);
    });
}

bool QtPlatformServices::revealItem(const std::string& path) {
    const QString item = fromUtf8(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the item's file URL in a list and a startup id, here empty.
    call << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
    // Waits at most 5000 ms; an error reply or no reply falls through to opening the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // Still passes through openFolder's folder check.
    return openFolder(QFileInfo(item).absolutePath().toStdString());
}

}  // namespace sw::desktop
