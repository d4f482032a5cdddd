#include "desktop/MainWindow.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "desktop/AppScheme.h"
#include "desktop/CommandBridge.h"
#include "desktop/HostEvents.h"
#include "desktop/ShellService.h"
#include "desktop/StartupTexts.h"
#include "desktop/WebPage.h"

#ifndef Q_OS_WIN
#include <sys/wait.h>
#endif

namespace sw::desktop {
namespace {

// Elsewhere than on Windows the web view passes on the render process's raw wait status; the user
// is told the exit code or the signal it stands for.
QString describeRendererStop(int status) {
#ifndef Q_OS_WIN
    if (WIFSIGNALED(status))
        return startupText(
            messages::Message("desktop.webViewSignalled", {{"signal", std::to_string(WTERMSIG(status))}}));
    if (WIFEXITED(status))
        status = WEXITSTATUS(status);
#endif
    return startupText(messages::Message("desktop.webViewExited", {{"code", std::to_string(status)}}));
}

QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing built-in resource %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

MainWindow::MainWindow(QWebEngineProfile& profile, CommandBridge& bridge, HostEvents& events)
    : view_(new QWebEngineView(this)),
      page_(new WebPage(&profile, view_)),
      channel_(new QWebChannel(page_)),
      shell_(new ShellService(*this, this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quirevault - Scrollwise"));
    resize(WIDTH, HEIGHT);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    // White from the first frame, before the page paints.
    setStyleSheet(QStringLiteral("QMainWindow { background: #ffffff; }"));
    page_->setBackgroundColor(Qt::white);

    channel_->registerObject(QStringLiteral("commands"), &bridge);
    channel_->registerObject(QStringLiteral("events"), &events);
    channel_->registerObject(QStringLiteral("shell"), shell_);
    page_->setWebChannel(channel_);
    injectShellScripts();

    view_->setPage(page_);
    setCentralWidget(view_);

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (loaded_)
            return;
        if (!ok) {
            failStart(startupText(messages::Message("desktop.pageNotLoaded")));
            return;
        }
        loaded_ = true;
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitStatus) {
                if (!loaded_ && status != QWebEnginePage::NormalTerminationStatus)
                    failStart(describeRendererStop(exitStatus));
            });

    view_->load(pageUrl(QStringLiteral("/index.html")));
}

void MainWindow::failStart(const QString& reason) {
    // A dead renderer also fails the load, and the first error box is still open (its own event
    // loop runs) when the second would come: one stop, told once.
    if (startFailed_)
        return;
    startFailed_ = true;
    Q_EMIT startFailed(reason);
}

void MainWindow::injectShellScripts() {
    const QString sources[] = {
        readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
        readResource(QStringLiteral(":/shell/host.js")),
        readResource(QStringLiteral(":/shell/links.js")),
        readResource(QStringLiteral(":/shell/drag.js")),
    };
    QWebEngineScript script;
    script.setName(QStringLiteral("scrollwise-shell"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // Each file ends where the next begins; the separator keeps them from running together.
    script.setSourceCode(QStringList(std::begin(sources), std::end(sources)).join(QStringLiteral(";\n")));
    page_->scripts().insert(script);
}

}  // namespace sw::desktop
