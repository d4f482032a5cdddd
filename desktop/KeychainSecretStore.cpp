#include "desktop/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace sw::desktop {
namespace {

// QtKeychain only works asynchronously; commands run on worker threads, so wait here.
QKeychain::Error runJob(QKeychain::Job& job) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec();
    return job.error();
}

}  // namespace

std::optional<std::string> KeychainSecretStore::read(const std::string& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    if (runJob(job) == QKeychain::NoError)
        return job.textData().toStdString();
    // Not in the store, or no store: it may have been kept in the fallback.
    return fallback_.read(key);
}

bool KeychainSecretStore::write(const std::string& key, const std::string& value) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(value));
    if (runJob(job) != QKeychain::NoError)
        return fallback_.write(key, value);
    fallback_.remove(key);
    return true;
}

bool KeychainSecretStore::remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    const QKeychain::Error error = runJob(job);
    const bool removedFromFallback = fallback_.remove(key);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound || removedFromFallback;
}

}  // namespace sw::desktop
