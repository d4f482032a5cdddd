#include "app/RelayCommand.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/HttpReasonPhrases.h"
#include "app/RelayHosts.h"
#include "app/RelayedBody.h"
#include "engine/discord/DiscordApi.h"
#include "engine/net/Base64.h"
#include "engine/net/HttpSyntax.h"
#include "engine/text/Ascii.h"

namespace sw::app {
namespace {

namespace json = boost::json;

// Decoded bytes; the page asks for API answers and small images, never for whole videos.
constexpr size_t MAX_RELAYED_BODY = size_t{64} << 20;
constexpr int MAX_REDIRECTS = 10;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    return std::string(CurlText(text).get());
}

// The URL as libcurl will request it, when it is an absolute https URL of a relay host. The
// check and the request use the same parser, so the host checked is the host contacted.
std::optional<std::string> allowedUrl(const std::string& text) {
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (urlPart(url.get(), CURLUPART_SCHEME) != "https")
        return std::nullopt;
    std::optional<std::string> host = urlPart(url.get(), CURLUPART_HOST);
    if (!host || host->empty())
        return std::nullopt;
    std::ranges::transform(*host, host->begin(), text::toLowerAscii);
    if (!isRelayHost(*host))
        return std::nullopt;
    return urlPart(url.get(), CURLUPART_URL);
}

std::string hostOf(const std::string& text) {
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return {};
    return text::lowerAscii(urlPart(url.get(), CURLUPART_HOST).value_or(""));
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next hop's request as a browser would send it: 303, and 301 or 302 after a POST, continue
// as a GET without the body; credentials stay with the host they were meant for.
void prepareNextHop(net::HttpRequest& request, int status, std::string nextUrl) {
    const bool toGet = (status == 303 && request.method != "GET" && request.method != "HEAD") ||
                       ((status == 301 || status == 302) && request.method == "POST");
    if (toGet) {
        request.method = "GET";
        request.body.clear();
        std::erase_if(request.headers, [](const net::HttpHeader& header) {
            return text::equalsIgnoringAsciiCase(header.name, "content-type");
        });
    }
    if (hostOf(nextUrl) != hostOf(request.url)) {
        std::erase_if(request.headers, [](const net::HttpHeader& header) {
            return text::equalsIgnoringAsciiCase(header.name, "authorization") ||
                   text::equalsIgnoringAsciiCase(header.name, "cookie");
        });
    }
    request.url = std::move(nextUrl);
}

bool isRelayableHeaderValue(std::string_view value) {
    return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

json::object collectHeaders(const std::vector<net::HttpHeader>& lines) {
    json::object headers;
    for (const net::HttpHeader& line : lines) {
        if (!isRelayableHeaderValue(line.value))
            continue;
        std::string name = line.name;
        std::ranges::transform(name, name.begin(), text::toLowerAscii);
        headers[name] = line.value;  // a later line of the same name wins
    }
    return headers;
}

CommandResult answer(const net::HttpResponse& response, RelayedBody& body) {
    return CommandResult::successAsText(body.takeAnswerText(
        response.status, standardReasonPhrase(response.status), collectHeaders(response.headers)));
}

}  // namespace

CommandResult relayHttpRequest(const net::HttpClient& http, const json::object& args) {
    const std::string url(args.at("url").as_string());
    std::optional<std::string> target = allowedUrl(url);
    if (!target)
        return CommandResult::failure(messages::Message("host.relayHostRefused", {{"url", url}}));

    std::string method(args.at("method").as_string());
    std::ranges::transform(method, method.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (!net::isHttpToken(method))
        return CommandResult::failure(messages::Message("host.relayBadMethod"));

    net::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(*target);
    request.headers.push_back({"User-Agent", std::string(net::DEFAULT_USER_AGENT)});
    for (const auto& entry : args.at("headers").as_object()) {
        const std::string_view name = entry.key();
        // The client sets these itself from the URL and the body.
        if (text::equalsIgnoringAsciiCase(name, "host") ||
            text::equalsIgnoringAsciiCase(name, "content-length"))
            continue;
        request.headers.push_back({std::string(name), std::string(entry.value().as_string())});
    }

    const std::string_view bodyBase64 = args.at("bodyBase64").as_string();
    if (!bodyBase64.empty()) {
        net::Base64Decoded body = net::base64Decode(bodyBase64);
        if (!body.bytes)
            return CommandResult::failure(
                messages::Message("host.relayBodyUndecodable", {{"detail", body.error}}));
        request.body = std::move(*body.bytes);
    }

    // Redirects are followed here, hop by hop, so that every address is checked against the
    // list before anything is sent to it.
    RelayedBody body(MAX_RELAYED_BODY);
    bool tooLarge = false;
    const net::BodySink keepBody = [&](std::string_view chunk) {
        tooLarge = !body.append(chunk);
        return !tooLarge;
    };
    const net::DeclaredBodyLength makeRoom = [&](std::uint64_t length) { body.expect(length); };
    request.followRedirects = false;
    for (int hop = 0;; ++hop) {
        body.clear();
        net::HttpResult result = http.perform(request, keepBody, makeRoom);
        if (tooLarge)
            return CommandResult::failure(messages::Message(
                "host.relayResponseTooLarge", {{"limit", std::to_string(MAX_RELAYED_BODY >> 20)}}));
        if (!result.ok()) {
            const bool readingBody = result.errorKind == net::HttpErrorKind::BodyRead;
            return CommandResult::failure(
                messages::Message(readingBody ? "host.relayReadFailed" : "host.relayRequestFailed",
                                  {{"detail", result.error}}));
        }
        const net::HttpResponse& response = *result.response;
        if (!isRedirect(response.status) || response.redirectUrl.empty())
            return answer(response, body);
        if (hop == MAX_REDIRECTS)
            return CommandResult::failure(
                messages::Message("host.relayTooManyRedirects", {{"count", std::to_string(MAX_REDIRECTS)}}));
        std::optional<std::string> next = allowedUrl(response.redirectUrl);
        if (!next)
            return CommandResult::failure(
                messages::Message("host.relayHostRefused", {{"url", response.redirectUrl}}));
        prepareNextHop(request, response.status, std::move(*next));
    }
}

void registerRelayCommand(CommandTable& table, const AppServices& services) {
    const net::HttpClient* http = &services.http;
    table.add("http_request",
              {{"url", ArgType::String},
               {"method", ArgType::String},
               {"headers", ArgType::StringMap},
               {"bodyBase64", ArgType::String}},
              [http](const json::object& args) { return relayHttpRequest(*http, args); });
    // The probe asks Discord's account read without a token: the address comes from the one
    // place that writes Discord's paths, and follows the endpoints a test points the host at.
    const std::string probeAddress = discord::DiscordApi::accountUrl(services.discordEndpoints);
    table.add("relay_probe_address", {}, [probeAddress](const json::object&) {
        return CommandResult::success(json::value(probeAddress));
    });
}

}  // namespace sw::app
