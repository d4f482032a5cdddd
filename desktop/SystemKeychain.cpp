#include "desktop/SystemKeychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace sw::desktop {
namespace {

// QtKeychain only works asynchronously; commands run on worker threads, so wait here.
Keychain::Result runJob(QKeychain::Job& job) {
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
    switch (job.error()) {
        case QKeychain::NoError:
            return Keychain::Result::Ok;
        case QKeychain::EntryNotFound:
            return Keychain::Result::NotFound;
        case QKeychain::NoBackendAvailable:
            return Keychain::Result::Unavailable;
        default:
            return Keychain::Result::Failed;
    }
}

}  // namespace

Keychain::Result SystemKeychain::read(const std::string& key, std::string& value) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    const Result result = runJob(job);
    if (result == Result::Ok)
        value = job.textData().toStdString();
    return result;
}

Keychain::Result SystemKeychain::write(const std::string& key, const std::string& value) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(value));
    return runJob(job);
}

Keychain::Result SystemKeychain::remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    return runJob(job);
}

}  // namespace sw::desktop
