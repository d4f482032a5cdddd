#include "desktop/SystemKeychain.h"

#include <qt6keychain/keychain.h>

#include <QThread>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace sw::desktop {
namespace {

// A wallet may first ask the user to unlock it.
constexpr auto ANSWER_LIMIT = std::chrono::minutes(2);

// QtKeychain runs its jobs one after another from a queue that belongs to the thread that used it
// first, finishes them through that thread's event loop and deletes them there afterwards. So
// every job of the process is made, run and deleted on this one thread, which runs its event loop
// for as long as the process lives (it is never stopped, as the queue stays bound to it).
QObject& keychainThread() {
    static QObject* const context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return *context;
}

Keychain::Result resultOf(QKeychain::Error error) {
    switch (error) {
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

struct Answer {
    Keychain::Result result = Keychain::Result::Failed;
    std::string text;  // what a read found
};

// Starts the job that `makeJob` makes on the keychain thread and waits for its answer. The job
// deletes itself once it has finished; a store that does not answer in time counts as failed.
Answer runJob(std::function<QKeychain::Job*()> makeJob) {
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answered = answer->get_future();
    QMetaObject::invokeMethod(
        &keychainThread(),
        [makeJob = std::move(makeJob), answer] {
            QKeychain::Job* job = makeJob();
            QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) {
                Answer result{resultOf(finished->error()), {}};
                if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    result.text = read->textData().toStdString();
                answer->set_value(std::move(result));
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (answered.wait_for(ANSWER_LIMIT) != std::future_status::ready)
        return {};
    return answered.get();
}

}  // namespace

Keychain::Result SystemKeychain::read(const std::string& key, std::string& value) {
    Answer answer = runJob([service = service_, key = QString::fromStdString(key)] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (answer.result == Result::Ok)
        value = std::move(answer.text);
    return answer.result;
}

Keychain::Result SystemKeychain::write(const std::string& key, const std::string& value) {
    return runJob(
               [service = service_, key = QString::fromStdString(key), text = QString::fromStdString(value)] {
                   auto* job = new QKeychain::WritePasswordJob(service);
                   job->setKey(key);
                   job->setTextData(text);
                   return job;
               })
        .result;
}

Keychain::Result SystemKeychain::remove(const std::string& key) {
    return runJob([service = service_, key = QString::fromStdString(key)] {
               auto* job = new QKeychain::DeletePasswordJob(service);
               job->setKey(key);
               return job;
           })
        .result;
}

}  // namespace sw::desktop
