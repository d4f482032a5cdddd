#include "desktop/KeychainSecretStore.h"

namespace sw::desktop {

std::optional<std::string> KeychainSecretStore::read(const std::string& key) {
    std::string value;
    if (keychain_.read(key, value) == Keychain::Result::Ok)
        return value;
    // Not in the store, or no store: it may have been kept in the fallback.
    return fallback_.read(key);
}

bool KeychainSecretStore::write(const std::string& key, const std::string& value) {
    if (keychain_.write(key, value) == Keychain::Result::Ok) {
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
    // Gone, never there, or no keychain to hold it: in each case the keychain holds no copy.
    return keychain_.remove(key) != Keychain::Result::Failed;
}

}  // namespace sw::desktop
