#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/net/ProxySettings.h"
#include "engine/net/TrustStore.h"

namespace sw::net {

// What every transfer of one client has in common.
struct TransferSettings {
    CURLSH* share = nullptr;
    TrustStore* trust = nullptr;  // built-in roots plus any extra test authorities
    curl_slist* resolve = nullptr;
    ProxySettings proxy;
    std::chrono::milliseconds connectTimeout{};
    std::chrono::milliseconds totalTimeout{};
    long maxRedirects = 0;
    std::string userAgent;
};

// Runs one exchange on an easy handle (reset first, so earlier transfers leave nothing behind but
// their open connections). With a sink the body goes there, after `declaredLength` (when given)
// has heard its length; otherwise into the response.
HttpResult runTransfer(CURL* easy, const TransferSettings& settings, const HttpRequest& request,
                       const BodySink* sink, const DeclaredBodyLength* declaredLength);

}  // namespace sw::net
