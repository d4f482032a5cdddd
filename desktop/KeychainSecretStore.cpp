#include "desktop/KeychainSecretStore.h"

namespace sw::desktop {

using app::SecretLookup;

SecretLookup KeychainSecretStore::read(const std::string& key, std::string& value) {
    const Keychain::Result result = keychain_.read(key, value);
    if (result == Keychain::Result::Ok)
        return SecretLookup::Found;
    // Not in the store, or no store: it may have been kept in the fallback. A secret there is the
    // current one, since keeping it there removed any copy from the store.
    const SecretLookup inFallback = fallback_.read(key, value);
    if (result == Keychain::Result::Failed && inFallback == SecretLookup::Absent)
        return SecretLookup::Unreadable;  // the store may still hold one
    return inFallback;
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
    if (keychain_.remove(key) == Keychain::Result::Failed)
        return false;
    // Gone, never there, or no keychain to hold it: in each case the keychain holds no copy.
    std::string left;
    const Keychain::Result check = keychain_.read(key, left);
    return check == Keychain::Result::NotFound || check == Keychain::Result::Unavailable;
}

}  // namespace sw::desktop
