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
    if (runJob(job) == QKeychain::NoError) {
        fallback_.remove(key);
        return true;
    }
    // The keychain is read first, so an older secret left there would hide the new one in the file.
    return fallback_.write(key, value) && removeFromKeychain(key);
}

bool KeychainSecretStore::remove(const std::string& key) {
    const bool removedFromKeychain = removeFromKeychain(key);
    return fallback_.remove(key) && removedFromKeychain;
}

bool KeychainSecretStore::removeFromKeychain(const std::string& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    const QKeychain::Error error = runJob(job);
    // Gone, never there, or no keychain to hold it: in each case the keychain holds no copy.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound ||
           error == QKeychain::NoBackendAvailable;
}

}  // namespace sw::desktop
