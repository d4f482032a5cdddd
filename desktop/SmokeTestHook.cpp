#include "desktop/SmokeTestHook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <stdexcept>

#include "desktop/MainWindow.h"
#include "engine/discord/LoopbackOrigin.h"

namespace sw::desktop {
namespace {

constexpr int POLL_MS = 100;
constexpr int GIVE_UP_MS = 60'000;
// Lets the page paint the answer before the picture is taken.
constexpr int SETTLE_MS = 800;

// The round trip the page makes: its own bridge, through the web channel, to the command table.
constexpr char START_CALL[] = R"(
    window.__swSmoke = null;
    window.__SCROLLWISE_HOST__.invoke('get_app_info', {}).then(
        (value) => { window.__swSmoke = JSON.stringify({ ok: true, value }) },
        (error) => { window.__swSmoke = JSON.stringify({ ok: false, error: String(error) }) });
)";

constexpr char HOME_SCREEN[] = R"(
    JSON.stringify({
        channelCard: !!document.querySelector('[data-testid="channel-card"]'),
        accountChip: (document.querySelector('[data-testid="account-chip"]') || {}).textContent?.trim() ?? null,
    })
)";

// Connects the way the page's account dialog does; reports only the outcome and the account name,
// never the token that comes back.
constexpr char CONNECT_CALL[] = R"(
    window.__swSmoke = null;
    window.__SCROLLWISE_HOST__.invoke('discord_connect', { token: %1[0] }).then(
        (value) => { window.__swSmoke = JSON.stringify({
            ok: value?.ok ?? false, accountName: value?.store?.accountName ?? null, error: value?.error ?? null }) },
        (error) => { window.__swSmoke = JSON.stringify({ ok: false, error: String(error) }) });
)";

const char* const SMOKE_DIR = "SCROLLWISE_SMOKE_DIR";
const char* const SMOKE_DISCORD_ORIGIN = "SCROLLWISE_SMOKE_DISCORD_ORIGIN";
const char* const SMOKE_DISCORD_TOKEN = "SCROLLWISE_SMOKE_DISCORD_TOKEN";

class SmokeRun final : public QObject {
  public:
    SmokeRun(MainWindow& window, QString folder)
        : QObject(&window), window_(window), folder_(std::move(folder)) {
        QTimer::singleShot(GIVE_UP_MS, this,
                           [this] { finish(QStringLiteral("timed out waiting for the page")); });
        // A page that does not load is the program's own fatal stop, recorded by eventFilter.
        connect(window_.view().page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (ok)
                waitForMount();
        });
        qApp->installEventFilter(this);
    }

  protected:
    // Records what the user sees when the fatal error box comes up, then dismisses it as a user
    // would, so that the program goes on to exit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && !done_) {
            done_ = true;
            report_.insert(QStringLiteral("fatalError"), box->text());
            report_.insert(QStringLiteral("mainWindowVisible"), window_.isVisible());
            writeReport();
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }

  private:
    void waitForMount() {
        window_.view().page()->runJavaScript(
            QStringLiteral("!!(window.__SCROLLWISE_HOST__ && document.querySelector('#app > *'))"),
            [this](const QVariant& mounted) {
                if (!mounted.toBool()) {
                    QTimer::singleShot(POLL_MS, this, [this] { waitForMount(); });
                    return;
                }
                window_.view().page()->runJavaScript(QString::fromLatin1(START_CALL));
                waitForAnswer([this](const QString& answer) {
                    // Kept as the page's text: the answer's key order is part of what is checked.
                    report_.insert(QStringLiteral("getAppInfo"), answer);
                    QTimer::singleShot(SETTLE_MS, this, [this] { readHomeScreen(); });
                });
            });
    }

    void waitForAnswer(const std::function<void(const QString&)>& then) {
        window_.view().page()->runJavaScript(
            QStringLiteral("window.__swSmoke"), [this, then](const QVariant& answer) {
                if (answer.isNull() || !answer.isValid()) {
                    QTimer::singleShot(POLL_MS, this, [this, then] { waitForAnswer(then); });
                    return;
                }
                then(answer.toString());
            });
    }

    // What the user sees first: the Home screen's channel card and the account chip.
    void readHomeScreen() {
        window_.view().page()->runJavaScript(QString::fromLatin1(HOME_SCREEN), [this](const QVariant& home) {
            report_.insert(QStringLiteral("homeScreen"), home.toString());
            connectToDiscord();
        });
    }

    // Only when the test started a Discord of its own: signs in there through the bridge.
    void connectToDiscord() {
        if (!qEnvironmentVariableIsSet(SMOKE_DISCORD_ORIGIN))
            return finish({});
        // Passed as JSON, so the token reaches the page as text and never as script.
        const QString token =
            QString::fromUtf8(QJsonDocument(QJsonArray{qEnvironmentVariable(SMOKE_DISCORD_TOKEN)})
                                  .toJson(QJsonDocument::Compact));
        window_.view().page()->runJavaScript(QString::fromLatin1(CONNECT_CALL).arg(token));
        waitForAnswer([this](const QString& answer) {
            report_.insert(QStringLiteral("discordConnect"), answer);
            finish({});
        });
    }

    void finish(const QString& error) {
        if (done_)
            return;
        done_ = true;
        report_.insert(QStringLiteral("title"), window_.windowTitle());
        report_.insert(QStringLiteral("width"), window_.width());
        report_.insert(QStringLiteral("height"), window_.height());
        report_.insert(QStringLiteral("minWidth"), window_.minimumWidth());
        report_.insert(QStringLiteral("minHeight"), window_.minimumHeight());
        if (!error.isEmpty())
            report_.insert(QStringLiteral("error"), error);
        window_.grab().save(QDir(folder_).filePath(QStringLiteral("screenshot.png")));
        writeReport();
        QApplication::exit(error.isEmpty() ? 0 : 1);
    }

    void writeReport() {
        QFile file(QDir(folder_).filePath(QStringLiteral("report.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(report_).toJson());
    }

    MainWindow& window_;
    QString folder_;
    QJsonObject report_;
    bool done_ = false;
};

}  // namespace

std::optional<discord::Endpoints> smokeTestDiscordEndpoints() {
    if (qEnvironmentVariable(SMOKE_DIR).isEmpty() || !qEnvironmentVariableIsSet(SMOKE_DISCORD_ORIGIN))
        return std::nullopt;
    const QString origin = qEnvironmentVariable(SMOKE_DISCORD_ORIGIN);
    std::optional<discord::Endpoints> endpoints = discord::loopbackEndpoints(origin.toStdString());
    if (!endpoints)
        throw std::invalid_argument(
            std::string(SMOKE_DISCORD_ORIGIN) +
            " must be an http or https origin on this computer, e.g. http://127.0.0.1:8123");
    return endpoints;
}

void installSmokeTestHook(MainWindow& window) {
    const QString folder = qEnvironmentVariable(SMOKE_DIR);
    if (folder.isEmpty())
        return;
    new SmokeRun(window, folder);
}

}  // namespace sw::desktop
