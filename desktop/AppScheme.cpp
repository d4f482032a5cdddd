#include "desktop/AppScheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "page/embed/PageAssets.h"

namespace sw::desktop {

void registerAppScheme() {
    QWebEngineUrlScheme scheme(APP_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: the page gets the APIs of a secure context. CORS: module scripts load under it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl pageUrl(const QString& path) {
    QUrl url;
    url.setScheme(QString::fromLatin1(APP_SCHEME));
    url.setHost(QString::fromLatin1(APP_HOST));
    url.setPath(path);
    return url;
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(APP_HOST)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QByteArray path = url.path(QUrl::FullyDecoded).toUtf8();
    const auto asset =
        page::findPageAsset(std::string_view(path.constData(), static_cast<size_t>(path.size())));
    if (!asset) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The bytes live in the binary for the whole run: wrap them without copying.
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(asset->bytes.data()),
                                            static_cast<qsizetype>(asset->bytes.size())));
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArray(asset->mimeType.data(), static_cast<qsizetype>(asset->mimeType.size())), buffer);
}

}  // namespace sw::desktop
