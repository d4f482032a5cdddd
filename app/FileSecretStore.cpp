#include "app/FileSecretStore.h"

#include <boost/json.hpp>

#include "app/AppFolders.h"
#include "app/AtomicFile.h"
#include "app/ReadWholeFile.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

constexpr int OWNER_ONLY = 0600;

// A missing or unreadable file holds no secrets.
json::object loadSecrets(const fs::path& file) {
    std::string text;
    if (readWholeFile(file, text))
        return {};
    std::error_code error;
    json::value document = json::parse(text, error);
    if (error || !document.is_object())
        return {};
    return std::move(document.get_object());
}

bool storeSecrets(const fs::path& file, const json::object& secrets) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        return false;
    return !writeFileAtomically(file, json::serialize(secrets), OWNER_ONLY);
}

}  // namespace

FileSecretStore::FileSecretStore(fs::path file) : file_(std::move(file)) {}

fs::path FileSecretStore::defaultFile() {
    return AppFolders::applicationFolder(UserFolders::fromSystem()) / "secrets.json";
}

std::optional<std::string> FileSecretStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    const json::object secrets = loadSecrets(file_);
    const json::value* value = secrets.if_contains(key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

bool FileSecretStore::write(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    json::object secrets = loadSecrets(file_);
    secrets[key] = value;
    return storeSecrets(file_, secrets);
}

bool FileSecretStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    json::object secrets = loadSecrets(file_);
    if (secrets.erase(key) == 0)
        return true;
    return storeSecrets(file_, secrets);
}

}  // namespace sw::app
