#pragma once

#include <string>

namespace sw::desktop {

// The system credential store as the secret store sees it: each call says how it went.
class Keychain {
  public:
    enum class Result {
        Ok,
        NotFound,     // no entry under the key
        Unavailable,  // no credential store on this system (or none answering)
        Failed,       // the store answered with an error (locked, access denied, …)
    };

    virtual ~Keychain() = default;
    virtual Result read(const std::string& key, std::string& value) = 0;
    virtual Result write(const std::string& key, const std::string& value) = 0;
    virtual Result remove(const std::string& key) = 0;
};

}  // namespace sw::desktop
