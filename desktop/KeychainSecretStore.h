#pragma once

#include "app/SecretStore.h"
#include "desktop/Keychain.h"

namespace sw::desktop {

// Secrets in the system credential store. Where no store answers, the fallback (an owner-only
// file) keeps them instead; a secret that reaches the store is removed from the fallback, and
// one that goes to the fallback is removed from the store, which is read first.
class KeychainSecretStore final : public app::SecretStore {
  public:
    KeychainSecretStore(Keychain& keychain, app::SecretStore& fallback)
        : keychain_(keychain), fallback_(fallback) {}

    app::SecretLookup read(const std::string& key, std::string& value) override;
    bool write(const std::string& key, const std::string& value) override;
    // True only when neither the store nor the fallback keeps the secret afterwards.
    bool remove(const std::string& key) override;

  private:
    // True when the keychain holds no copy of the secret afterwards, as read back: some stores
    // answer a refused removal as done.
    bool removeFromKeychain(const std::string& key);

    Keychain& keychain_;
    app::SecretStore& fallback_;
};

}  // namespace sw::desktop
