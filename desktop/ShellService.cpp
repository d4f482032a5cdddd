/*
 * Serves the shell scripts' requests on the window: opening addresses with the system's handler
 * after a scheme check, starting a system-driven window move, and switching between maximized and
 * normal size.
 */
#include "desktop/ShellService.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace sw::desktop {

bool ShellService::isOpenableUrl(const QString& url) {
    // Strict parsing makes malformed addresses invalid, so nothing is opened for them.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                                scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"));
}

void ShellService::openUrl(const QString& url) {
    if (isOpenableUrl(url))
        QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void ShellService::startWindowDrag() {
    if (QWindow* handle = window_.windowHandle())
        handle->startSystemMove();
}

void ShellService::toggleMaximized() {
    if (window_.isMaximized())
        window_.showNormal();
    else
        window_.showMaximized();
}

}  // namespace sw::desktop
