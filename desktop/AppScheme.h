#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace sw::desktop {

// The page is served from the program itself under app://scrollwise/, a secure origin of its own
// so that the page's security policy ('self') means exactly the embedded files.
inline constexpr char APP_SCHEME[] = "app";
inline constexpr char APP_HOST[] = "scrollwise";

// Must run before the QApplication exists: Chromium fixes its scheme list at start.
void registerAppScheme();

// The address of a page file, e.g. pageUrl("/index.html").
QUrl pageUrl(const QString& path);

class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace sw::desktop
