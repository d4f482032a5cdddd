#pragma once

#include <string>

namespace sw::app {

// What reading a secret found.
enum class SecretLookup {
    Found,
    Absent,      // the store holds nothing under the key
    Unreadable,  // the store would not say (locked, access refused, a damaged file)
};

// Where secrets (the Discord token) are kept instead of the settings file: the system credential
// store in the desktop program, an owner-only file where no store exists.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // Puts the secret into `value` when it is found.
    virtual SecretLookup read(const std::string& key, std::string& value) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    // True only when the store holds no copy of the secret afterwards.
    virtual bool remove(const std::string& key) = 0;
};

}  // namespace sw::app
