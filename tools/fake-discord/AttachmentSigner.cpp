/*
 * Rewrites attachment and embed media addresses in served message JSON into signed CDN addresses,
 * and later checks the signatures the CDN is handed back. signMessage walks a message, its
 * referenced message and its snapshots. It calls signIn for each message body, signMedia for each
 * media object and sign for each address. sign and check both build the same HMAC through
 * signature, over the CDN path and the two hexadecimal times, so any address sign produced
 * verifies until its expiry. The key is made once per signer, so addresses signed by another
 * instance never verify here.
 */
#include "tools/fake-discord/AttachmentSigner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

namespace sw::fake {

namespace json = boost::json;

namespace {

// One day; `sign` adds up to 3599 further seconds on top of it.
constexpr std::int64_t LIFETIME_SECONDS = 24 * 3600;
// "{origin}" is listed because world addresses still carry the placeholder when signed;
// FakeDiscord replaces it only as the body is sent.
constexpr std::array<std::string_view, 3> CDN_ORIGINS = {"{origin}", "https://cdn.discordapp.com",
                                                         "https://media.discordapp.net"};

// At least eight lowercase hexadecimal digits, zero-padded; e.g. 87402 gives "0001556a". The
// 17-byte buffer holds the widest 64-bit value plus its terminator.
std::string hex8(std::int64_t seconds) {
    char text[17];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(seconds));
    return text;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The path of an address on the CDN ("/attachments/…"), or empty for any other address.
std::string_view cdnPath(std::string_view url) {
    // The first origin that prefixes the address wins; the rest up to any query or fragment is the
    // path that gets signed, so the signature does not depend on which origin serves it.
    for (const auto origin : CDN_ORIGINS) {
        if (url.starts_with(origin)) {
            const auto rest = url.substr(origin.size());
            return rest.substr(0, rest.find_first_of("?#"));
        }
    }
    return {};
}

}  // namespace

// 32 random bytes, one per call to the device, with the low byte kept.
AttachmentSigner::AttachmentSigner() {
    std::random_device random;
    for (int i = 0; i < 32; ++i) {
        key_ += static_cast<char>(random() & 0xFF);
    }
}

bool AttachmentSigner::isAttachmentPath(std::string_view path) {
    return path.starts_with("/attachments/") || path.starts_with("/ephemeral-attachments/");
}

// The three parts are joined with newlines, so a boundary between them cannot shift without
// changing the input. The SHA-256 digest is 32 bytes and yields 64 hex characters, which `check`
// relies on.
std::string AttachmentSigner::signature(std::string_view path, std::string_view ex,
                                        std::string_view is) const {
    std::string data;
    data.reserve(path.size() + ex.size() + is.size() + 2);
    data.append(path).append("\n").append(ex).append("\n").append(is);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 0xF];
    }
    return text;
}

// Addresses whose path is outside the attachment folders, such as embed images from other hosts,
// come back unchanged, as they do when signing is off.
std::string AttachmentSigner::sign(std::string_view url, bool expired) {
    const auto path = cdnPath(url);
    if (!enabled_ || !isAttachmentPath(path)) {
        return std::string(url);
    }
    // A signature the world wrote itself is replaced, as Discord renews it on every fetch.
    const auto question = url.find('?');
    std::string signedUrl(url.substr(0, question));
    signedUrl += '?';
    // Copies every other parameter, each followed by '&', and drops old ex/is/hm. Empty segments
    // from "&&" are dropped too; e.g. "?size=64&ex=1&hm=2" keeps "size=64&".
    for (auto query = question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
         !query.empty();) {
        const auto parameter = query.substr(0, query.find('&'));
        // min() covers the last parameter, which has no '&' after it.
        query.remove_prefix(std::min(query.size(), parameter.size() + 1));
        const auto name = parameter.substr(0, parameter.find('='));
        if (!parameter.empty() && name != "ex" && name != "is" && name != "hm") {
            signedUrl.append(parameter).append("&");
        }
    }
    // Each signing moves the expiry by a second more, so no two fetches give the same address.
    const auto now = nowSeconds();
    const auto issued = expired ? now - 2 * LIFETIME_SECONDS : now;
    // The atomic counter makes concurrent fetches get distinct offsets. E.g. at now=1000 on the
    // third signing: issued=1000, expiry=1000+86400+2. An expired address is issued two days back,
    // so its expiry lies 1 to 3600 seconds more than a day in the past.
    const auto expiry = issued + LIFETIME_SECONDS + static_cast<std::int64_t>(issued_++ % 3600);
    const auto ex = hex8(expiry), is = hex8(issued);
    signedUrl += "ex=" + ex + "&is=" + is + "&hm=" + signature(path, ex, is) + "&";
    return signedUrl;
}

AttachmentSigner::Verdict AttachmentSigner::check(std::string_view path, std::string_view ex,
                                                  std::string_view is, std::string_view hm) const {
    // A missing parameter arrives as an empty view. The length test must come before
    // CRYPTO_memcmp, which reads expected.size() bytes (64) from `hm`.
    if (ex.empty() || is.empty() || hm.size() != 64) {
        return Verdict::invalid;
    }
    const auto expected = signature(path, ex, is);
    // Constant-time comparison of the whole hex text.
    if (CRYPTO_memcmp(expected.data(), hm.data(), expected.size()) != 0) {
        return Verdict::invalid;
    }
    // A valid signature vouches for `ex` being one of ours: eight hexadecimal digits.
    return std::stoll(std::string(ex), nullptr, 16) < nowSeconds() ? Verdict::expired : Verdict::valid;
}

// Only string values are rewritten; absent or non-string keys stay as they are.
void AttachmentSigner::signMedia(json::object& media, bool expired) {
    for (const auto* key : {"url", "proxy_url"}) {
        if (auto* url = media.if_contains(key); url != nullptr && url->is_string()) {
            *url = sign(url->as_string(), expired);
        }
    }
}

void AttachmentSigner::signIn(json::object& message, bool expired) {
    if (auto* attachments = message.if_contains("attachments");
        attachments != nullptr && attachments->is_array()) {
        for (auto& attachment : attachments->as_array()) {
            if (attachment.is_object()) {
                // The world-only `expired` serves this one attachment already expired.
                auto& object = attachment.as_object();
                // The key is erased whether set or not, so it never reaches a client.
                const auto* flag = object.if_contains("expired");
                const bool own = flag != nullptr && flag->is_bool() && flag->as_bool();
                object.erase("expired");
                signMedia(object, expired || own);
            }
        }
    }
    if (auto* embeds = message.if_contains("embeds"); embeds != nullptr && embeds->is_array()) {
        for (auto& embed : embeds->as_array()) {
            for (const auto* part : {"image", "thumbnail", "video"}) {
                auto* media = embed.is_object() ? embed.as_object().if_contains(part) : nullptr;
                if (media != nullptr && media->is_object()) {
                    signMedia(media->as_object(), expired);
                }
            }
        }
    }
}

// The referenced message is handled by recursion, so it reads and erases its own flag. Snapshots
// go through signIn with this message's flag instead.
void AttachmentSigner::signMessage(json::object& message) {
    const auto* flag = message.if_contains("attachments_expired");
    const bool expired = flag != nullptr && flag->is_bool() && flag->as_bool();
    message.erase("attachments_expired");
    signIn(message, expired);
    if (auto* replied = message.if_contains("referenced_message");
        replied != nullptr && replied->is_object()) {
        signMessage(replied->as_object());
    }
    if (auto* snapshots = message.if_contains("message_snapshots");
        snapshots != nullptr && snapshots->is_array()) {
        for (auto& snapshot : snapshots->as_array()) {
            auto* inner = snapshot.is_object() ? snapshot.as_object().if_contains("message") : nullptr;
            if (inner != nullptr && inner->is_object()) {
                signIn(inner->as_object(), expired);
            }
        }
    }
}

}  // namespace sw::fake
