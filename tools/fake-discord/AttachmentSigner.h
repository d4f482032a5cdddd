#pragma once

#include <atomic>
#include <boost/json.hpp>
#include <string>
#include <string_view>

namespace sw::fake {

// Discord's signed CDN addresses of attachments: "?ex=<expiry>&is=<issue>&hm=<signature>&", the
// times as hexadecimal Unix seconds and the signature an HMAC-SHA256 of the path and both times.
// Every signing gives a new address; any address with a valid signature is served until it expires.
class AttachmentSigner {
  public:
    AttachmentSigner();  // a fresh random key

    // Off: addresses stay as the world wrote them and the CDN serves them without a signature.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // Signs the attachment and CDN embed media addresses of a served message, its referenced
    // message and its forwarded snapshots. The world-only key `attachments_expired` (removed here)
    // makes the addresses already expired.
    void signMessage(boost::json::object& message);
    // The address with a fresh signature (replacing any it had), or unchanged when it is no
    // attachment address.
    std::string sign(std::string_view url, bool expired);

    enum class Verdict { valid, expired, invalid };
    // `path` as sent (percent-encoding kept); `ex`, `is`, `hm` from its query, empty when missing.
    Verdict check(std::string_view path, std::string_view ex, std::string_view is, std::string_view hm) const;

    // A path under the CDN folders whose files need a signature.
    static bool isAttachmentPath(std::string_view path);

  private:
    std::string signature(std::string_view path, std::string_view ex, std::string_view is) const;
    void signMedia(boost::json::object& media, bool expired);
    void signIn(boost::json::object& message, bool expired);

    std::string key_;
    std::atomic<bool> enabled_{true};
    std::atomic<std::uint64_t> issued_{0};
};

}  // namespace sw::fake
