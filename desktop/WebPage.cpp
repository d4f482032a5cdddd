/*
 * Gives the embedded page native message boxes for alert and confirm, and keeps the main frame on
 * the app scheme. Other main-frame navigations are refused, and clicked links to openable
 * addresses go to the system.
 */
#include "desktop/WebPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

#include "desktop/AppScheme.h"
#include "desktop/ShellService.h"

namespace sw::desktop {
namespace {

// Boxes attach to whichever window is active, or to none when no window is.
QWidget* dialogParent() {
    return QApplication::activeWindow();
}

}  // namespace

void WebPage::javaScriptAlert(const QUrl&, const QString& msg) {
    QMessageBox::information(dialogParent(), QApplication::applicationDisplayName(), msg);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    return QMessageBox::question(dialogParent(), QApplication::applicationDisplayName(), msg,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || url.scheme() == QLatin1String(APP_SCHEME))
        return true;
    // Typed or scripted navigations away are dropped; only a clicked link reaches the system.
    if (type == NavigationTypeLinkClicked && ShellService::isOpenableUrl(url.toString()))
        QDesktopServices::openUrl(url);
    return false;
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    // One window only; links that would open one are handed to the system by the link opener.
    return nullptr;
}

}  // namespace sw::desktop
