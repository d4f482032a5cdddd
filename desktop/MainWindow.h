#pragma once

#include <QMainWindow>

class QWebEngineView;
class QWebChannel;
class QWebEngineProfile;

namespace sw::desktop {

class CommandBridge;
class HostEvents;
class ShellService;
class WebPage;

// The one window: the web view showing the embedded page, with the command bridge and the shell
// services on its web channel and the shell's scripts injected before the page's own.
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int WIDTH = 980;
    static constexpr int HEIGHT = 720;
    static constexpr int MIN_WIDTH = 860;
    static constexpr int MIN_HEIGHT = 600;

    // The profile keeps the page's storage and must outlive the window.
    MainWindow(QWebEngineProfile& profile, CommandBridge& bridge, HostEvents& events);

    QWebEngineView& view() { return *view_; }

  Q_SIGNALS:
    // The page could not be shown at all: the web view failed to load it or its renderer died
    // before the first page load finished. Sent once, whichever of the two comes first.
    void startFailed(const QString& reason);

  private:
    void injectShellScripts();
    void failStart(const QString& reason);

    QWebEngineView* view_;
    WebPage* page_;
    QWebChannel* channel_;
    ShellService* shell_;
    bool loaded_ = false;
    bool startFailed_ = false;
};

}  // namespace sw::desktop
