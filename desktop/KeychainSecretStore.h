#pragma once

#include <QString>

#include "app/SecretStore.h"

namespace sw::desktop {

// Secrets in the system credential store (Secret Service, KWallet, the Windows credential
// manager, the macOS keychain). Where no store answers, the fallback (an owner-only file) keeps
// them instead, and a secret that reaches the store is removed from the fallback.
class KeychainSecretStore final : public app::SecretStore {
  public:
    KeychainSecretStore(QString service, app::SecretStore& fallback)
        : service_(std::move(service)), fallback_(fallback) {}

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

  private:
    // True when the keychain holds no copy of the secret afterwards.
    bool removeFromKeychain(const std::string& key);

    QString service_;
    app::SecretStore& fallback_;
};

}  // namespace sw::desktop
