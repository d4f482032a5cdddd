#pragma once

#include <optional>
#include <string>

namespace sw::app {

// Where secrets (the Discord token) are kept instead of the settings file: the system credential
// store in the desktop program, an owner-only file where no store exists.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
};

}  // namespace sw::app
