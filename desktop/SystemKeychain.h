#pragma once

#include <QString>

#include "desktop/Keychain.h"

namespace sw::desktop {

// The system's credential store through QtKeychain (Secret Service, KWallet, the Windows
// credential manager, the macOS keychain), entries kept under the service name. Any thread may
// call it, and each call waits for the store's answer.
class SystemKeychain final : public Keychain {
  public:
    explicit SystemKeychain(QString service) : service_(std::move(service)) {}

    Result read(const std::string& key, std::string& value) override;
    Result write(const std::string& key, const std::string& value) override;
    Result remove(const std::string& key) override;

  private:
    QString service_;
};

}  // namespace sw::desktop
