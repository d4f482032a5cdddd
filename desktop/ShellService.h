#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace sw::desktop {

// What the injected shell scripts ask of the window, published on the web channel as "shell":
// opening links in the system's browser and moving the frameless parts of the window.
class ShellService final : public QObject {
    Q_OBJECT
  public:
    explicit ShellService(QWidget& window, QObject* parent = nullptr) : QObject(parent), window_(window) {}

    // Only http, https, mailto and tel addresses are handed to the system; others are ignored.
    Q_INVOKABLE void openUrl(const QString& url);
    Q_INVOKABLE void startWindowDrag();
    Q_INVOKABLE void toggleMaximized();

    static bool isOpenableUrl(const QString& url);

  private:
    QWidget& window_;
};

}  // namespace sw::desktop
