#pragma once

#include <filesystem>
#include <mutex>

#include "app/SecretStore.h"

namespace sw::app {

// Secrets in a JSON file that only its owner may read or write (mode 0600), for systems where no
// credential store is available. The file is replaced atomically on every change; a damaged one
// is replaced by the next change.
class FileSecretStore final : public SecretStore {
  public:
    explicit FileSecretStore(std::filesystem::path file);

    // "secrets.json" in the application folder, beside the settings file.
    static std::filesystem::path defaultFile();

    SecretLookup read(const std::string& key, std::string& value) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

  private:
    std::filesystem::path file_;
    std::mutex mutex_;
};

}  // namespace sw::app
