#pragma once

#include <QWebEnginePage>

namespace sw::desktop {

// The page in the window: native boxes for alert and confirm, and the window never navigates
// away from the embedded page (outside links go to the system's browser instead).
class WebPage final : public QWebEnginePage {
    Q_OBJECT
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace sw::desktop
