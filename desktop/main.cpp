// The desktop program: one window showing the embedded page, whose commands run in this process.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QWebEngineProfile>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/AppCommands.h"
#include "app/AppFolders.h"
#include "app/AppInfo.h"
#include "app/AtomicFile.h"
#include "app/FileSecretStore.h"
#include "desktop/AppScheme.h"
#include "desktop/CommandBridge.h"
#include "desktop/HostEvents.h"
#include "desktop/KeychainSecretStore.h"
#include "desktop/MainWindow.h"
#include "desktop/QtPlatformServices.h"
#include "desktop/SetupHook.h"
#include "desktop/SmokeTestHook.h"
#include "desktop/StartupTexts.h"
#include "desktop/SystemKeychain.h"
#include "engine/net/HttpClient.h"
#include "page/embed/PageAssets.h"

namespace {

// Commands still running when the window closes get this long to finish.
constexpr int COMMAND_GRACE_MS = 2000;

void showFatalError(const QString& text) {
    QMessageBox::critical(nullptr, QStringLiteral("Scrollwise"), text);
}

QIcon windowIcon() {
    QPixmap pixmap;
    if (const auto icon = sw::page::findPageAsset("/icons/icon.png"))
        pixmap.loadFromData(icon->bytes.data(), static_cast<uint>(icon->bytes.size()), "PNG");
    return QIcon(pixmap);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace sw;
    desktop::registerAppScheme();

    // The program takes no arguments, and Qt is not given any to interpret either.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrollwise"));
    QApplication::setApplicationVersion(QString::fromUtf8(app::APP_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(app::APP_IDENTIFIER));
    QApplication::setWindowIcon(windowIcon());

    std::unique_ptr<net::HttpClient> http;
    std::optional<discord::Endpoints> testDiscord;
    try {
        http = std::make_unique<net::HttpClient>();
    } catch (const std::exception& e) {
        showFatalError(
            desktop::startupText(messages::Message("desktop.httpClientFailed", {{"detail", e.what()}})));
        return EXIT_FAILURE;
    }
    try {
        testDiscord = desktop::smokeTestDiscordEndpoints();
    } catch (const std::invalid_argument& e) {
        showFatalError(QString::fromUtf8(e.what()));
        return EXIT_FAILURE;
    }

    desktop::QtPlatformServices platform;
    app::FileSecretStore fileSecrets(app::FileSecretStore::defaultFile());
    desktop::SystemKeychain keychain(QString::fromLatin1(app::APP_IDENTIFIER));
    desktop::KeychainSecretStore secrets(keychain, fileSecrets);
    desktop::HostEvents events;
    app::AppServices services{*http, platform, secrets, events};
    if (testDiscord)
        services.discordEndpoints = *testDiscord;
    const app::CommandTable commands = app::buildCommandTable(services);
    desktop::CommandBridge bridge(commands);

    QWebEngineProfile profile(QStringLiteral("scrollwise"));
    desktop::AppSchemeHandler schemeHandler;
    profile.installUrlSchemeHandler(desktop::APP_SCHEME, &schemeHandler);

    int status = EXIT_FAILURE;
    {
        desktop::MainWindow window(profile, bridge, events);
        QObject::connect(
            &window, &desktop::MainWindow::startFailed, &application, [&window](const QString& reason) {
                // A fatal stop shows the error alone, not over an empty window.
                window.hide();
                showFatalError(desktop::startupText(
                    messages::Message("desktop.startFailed", {{"reason", reason.toStdString()}})));
                QApplication::exit(EXIT_FAILURE);
            });
        desktop::installSmokeTestHook(window);
        window.show();
        desktop::runSetupHook();
        status = QApplication::exec();
    }

    // A command that is still running (a long download, say) holds the HTTP client; leave without
    // tearing it down underneath it. Files are only ever renamed into place once complete.
    const bool finished = bridge.waitForCommands(COMMAND_GRACE_MS);
    app::AtomicFile::discardUnfinished();
    if (!finished)
        std::_Exit(status);
    return status;
}
