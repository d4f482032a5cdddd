/*
 * Keeps named secret strings as the members of one JSON object in a file. Each call holds the
 * object's mutex while it reads the whole file. write and remove then change the object in memory
 * and store it back whole, so every change costs one full read and one full write.
 */
#include "app/FileSecretStore.h"

#include <boost/json.hpp>
#include <optional>

#include "app/AppFolders.h"
#include "app/AtomicFile.h"
#include "app/ReadWholeFile.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Octal: read and write for the owner, nothing for group or others. This is the mode handed to
// writeFileAtomically.
constexpr int OWNER_ONLY = 0600;

// The secrets of the file: none when it does not exist, nullopt when it cannot be read or is
// damaged.
std::optional<json::object> loadSecrets(const fs::path& file) {
    std::error_code error;
    // A failed existence check falls through to the read, which then fails, so the file is
    // reported as unreadable rather than empty.
    if (!fs::exists(file, error) && !error)
        return json::object{};
    std::string text;
    if (readWholeFile(file, text))
        return std::nullopt;
    json::value document = json::parse(text, error);
    if (error || !document.is_object())
        return std::nullopt;
    return std::move(document.get_object());
}

bool storeSecrets(const fs::path& file, const json::object& secrets) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        return false;
    // writeFileAtomically's result converts to true on failure, hence the negation.
    return !writeFileAtomically(file, json::serialize(secrets), OWNER_ONLY);
}

}  // namespace

FileSecretStore::FileSecretStore(fs::path file) : file_(std::move(file)) {}

fs::path FileSecretStore::defaultFile() {
    return AppFolders::applicationFolder(UserFolders::fromSystem()) / "secrets.json";
}

SecretLookup FileSecretStore::read(const std::string& key, std::string& value) {
    std::lock_guard lock(mutex_);
    const std::optional<json::object> secrets = loadSecrets(file_);
    if (!secrets)
        return SecretLookup::Unreadable;
    const json::value* stored = secrets->if_contains(key);
    if (stored == nullptr || !stored->is_string())
        return SecretLookup::Absent;
    value = stored->get_string();
    return SecretLookup::Found;
}

bool FileSecretStore::write(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    // An unreadable or damaged file counts as empty here, so afterwards the file holds this key
    // alone.
    json::object secrets = loadSecrets(file_).value_or(json::object{});
    secrets[key] = value;
    return storeSecrets(file_, secrets);
}

bool FileSecretStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::optional<json::object> secrets = loadSecrets(file_);
    // A readable file that lacks the key needs no write, so removing an absent key succeeds
    // without touching the file.
    if (secrets && secrets->erase(key) == 0)
        return true;
    // A damaged file may still hold the secret: it goes too.
    return storeSecrets(file_, secrets.value_or(json::object{}));
}

}  // namespace sw::app
