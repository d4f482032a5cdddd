#include "engine/net/Transfer.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/net/HttpSyntax.h"
#include "engine/text/Ascii.h"

namespace sw::net {
namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct Exchange {
    const BodySink* sink = nullptr;
    const DeclaredBodyLength* declaredLength = nullptr;
    bool followRedirects = true;
    bool headOnly = false;
    HttpResponse response;
    int lineStatus = 0;  // the status line's code of the response whose lines are arriving
    bool headArrived = false;
    bool bodyStarted = false;
    bool sinkStopped = false;
};

int statusOfLine(std::string_view line) {
    const size_t space = line.find(' ');
    int status = 0;
    if (space != std::string_view::npos)
        std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    return status;
}

// True when libcurl goes on to the next hop after this response instead of ending with it.
bool isFollowedRedirect(const Exchange& exchange) {
    const int status = exchange.lineStatus;
    return exchange.followRedirects && status >= 300 && status <= 399 && status != 304 &&
           exchange.response.header("Location").has_value();
}

// libcurl hands over every header line of every response, redirects and interim 1xx answers
// included; a status line starts a new response, so only the final one's lines remain.
size_t onHeaderLine(char* data, size_t size, size_t count, void* userdata) {
    auto& exchange = *static_cast<Exchange*>(userdata);
    const size_t length = size * count;
    std::string_view line(data, length);
    auto& headers = exchange.response.headers;
    try {
        if (line.starts_with("HTTP/")) {
            headers.clear();
            exchange.lineStatus = statusOfLine(line);
        } else if (text::trimAsciiSpace(line).empty()) {
            if (exchange.lineStatus >= 200 && !isFollowedRedirect(exchange)) {
                exchange.headArrived = true;
                if (exchange.headOnly)
                    return 0;  // ends the transfer; runTransfer answers with the head
            }
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            // An obsolete folded continuation of the previous line.
            const std::string_view more = text::trimAsciiSpace(line);
            if (!headers.empty() && !more.empty())
                headers.back().value.append(" ").append(more);
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            headers.push_back({std::string(line.substr(0, colon)),
                               std::string(text::trimAsciiSpace(line.substr(colon + 1)))});
        }
    } catch (...) {
        return 0;  // out of memory: fail the transfer rather than lose lines silently
    }
    return length;
}

// The body length a response declares, when its body reaches the sink as it was sent.
std::optional<std::uint64_t> declaredBodyLength(const HttpResponse& response) {
    const std::optional<std::string> encoding = response.header("Content-Encoding");
    if (encoding && !text::equalsIgnoringAsciiCase(*encoding, "identity"))
        return std::nullopt;
    const std::optional<std::string> declared = response.header("Content-Length");
    std::uint64_t length = 0;
    if (!declared || declared->empty())
        return std::nullopt;
    const auto [end, error] = std::from_chars(declared->data(), declared->data() + declared->size(), length);
    if (error != std::errc() || end != declared->data() + declared->size())
        return std::nullopt;
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* userdata) {
    auto& exchange = *static_cast<Exchange*>(userdata);
    const size_t length = size * count;
    const bool first = !exchange.bodyStarted;
    exchange.bodyStarted = true;
    try {
        if (first && exchange.declaredLength != nullptr)
            if (const auto declared = declaredBodyLength(exchange.response))
                (*exchange.declaredLength)(*declared);
        if (exchange.sink != nullptr) {
            if (!(*exchange.sink)(std::string_view(data, length))) {
                exchange.sinkStopped = true;
                return 0;
            }
        } else {
            exchange.response.body.append(data, length);
        }
    } catch (...) {
        exchange.sinkStopped = true;
        return 0;
    }
    return length;
}

bool hasHeader(const HttpRequest& request, std::string_view name) {
    for (const HttpHeader& header : request.headers)
        if (text::equalsIgnoringAsciiCase(header.name, name))
            return true;
    return false;
}

// The caller's header lines in their order, checked first: a CR or LF in a value must never reach
// the wire. Lines that only switch off a header libcurl would add on its own come last.
std::optional<std::string> buildHeaderLines(const HttpRequest& request, bool suppressAcceptEncoding,
                                            Slist& list) {
    auto append = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr)
            throw std::bad_alloc();
        static_cast<void>(list.release());
        list.reset(grown);
    };
    for (const HttpHeader& header : request.headers) {
        if (!isHttpToken(header.name))
            return "invalid HTTP header name \"" + header.name + "\"";
        if (!isValidHeaderValue(header.value))
            return "invalid value in HTTP header \"" + header.name + "\"";
        // "Name;" is libcurl's way of sending a header with an empty value; "Name:" would remove it.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (suppressAcceptEncoding)
        append("Accept-Encoding:");
    if (!request.body.empty()) {
        // A raw body is sent as given: no guessed form content type, no 100-continue round trip.
        if (!hasHeader(request, "Content-Type"))
            append("Content-Type:");
        if (!hasHeader(request, "Expect"))
            append("Expect:");
    }
    return std::nullopt;
}

void setMethodAndBody(CURL* easy, const HttpRequest& request) {
    const std::string& method = request.method;
    if (method == "GET" && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD" && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // POST keeps libcurl's browser-like handling of redirects (301-303 continue as GET).
        if (method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        // Methods that usually carry content announce an empty one rather than leave the server
        // waiting for a body that never comes.
        if (!request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    }
}

HttpResult failure(HttpErrorKind kind, std::string description,
                   HttpFailureCause cause = HttpFailureCause::Other) {
    HttpResult result;
    result.errorKind = kind;
    result.cause = cause;
    result.error = std::move(description);
    return result;
}

HttpFailureCause causeOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailureCause::TimedOut;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_PROXY:
            return HttpFailureCause::NotConnected;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpFailureCause::ConnectionLost;
        default:
            return HttpFailureCause::Other;
    }
}

}  // namespace

HttpResult runTransfer(CURL* easy, const TransferSettings& settings, const HttpRequest& request,
                       const BodySink* sink, const DeclaredBodyLength* declaredLength) {
    if (!isHttpToken(request.method))
        return failure(HttpErrorKind::Transport, "invalid HTTP method \"" + request.method + "\"");

    // An own Accept-Encoding is announced as given; with a Range the announcement is left out (a
    // range of compressed bytes is useless). Either way the body is decoded by its Content-Encoding.
    const bool callerEncoding = hasHeader(request, "Accept-Encoding");
    const bool suppressAcceptEncoding = !callerEncoding && hasHeader(request, "Range");
    Slist headerLines;
    if (auto fault = buildHeaderLines(request, suppressAcceptEncoding, headerLines))
        return failure(HttpErrorKind::Transport, *fault);

    curl_easy_reset(easy);
    char errorText[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.sink = sink;
    exchange.declaredLength = declaredLength;
    exchange.followRedirects = request.followRedirects;
    exchange.headOnly = request.headOnly;

    curl_blob caBlob{const_cast<char*>(settings.trust->pem().data()), settings.trust->pem().size(),
                     CURL_BLOB_NOCOPY};
    const std::string proxy = settings.proxy.proxyFor(request.url);
    // A stall limit replaces the total limit: a long download that keeps arriving must finish.
    const auto totalTimeout = request.totalTimeout.value_or(request.stallLimit ? std::chrono::milliseconds(0)
                                                                               : settings.totalTimeout);

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, settings.share);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
    if (request.stallLimit) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, request.stallLimit->minBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallLimit->window.count()));
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    // "" switches on decoding of every encoding libcurl knows, for a caller's own announcement.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, callerEncoding ? "" : "gzip");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerLines.get());
    setMethodAndBody(easy, request);

    // Only the built-in roots: the system store and libcurl's compiled-in paths stay out of it.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, nullptr);
    if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TrustStore::installInto) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, settings.trust) != CURLE_OK) {
        curl_easy_reset(easy);
        return failure(HttpErrorKind::Transport, "libcurl cannot use the built-in root certificates");
    }
    // libcurl copies a PEM blob into every transfer, so a proxy's roots go that way only when TLS
    // to the proxy needs them.
    if (text::equalsIgnoringAsciiCase(std::string_view(proxy).substr(0, 8), "https://"))
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO_BLOB, &caBlob);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    // An empty proxy switches libcurl's own reading of the environment off.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, settings.proxy.noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (settings.resolve != nullptr)
        curl_easy_setopt(easy, CURLOPT_RESOLVE, settings.resolve);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);

    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* redirectUrl = nullptr;
    if (!request.followRedirects &&
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirectUrl) == CURLE_OK && redirectUrl != nullptr)
        exchange.response.redirectUrl = redirectUrl;
    // The handle goes back to the pool with its connections but nothing pointing into this frame.
    curl_easy_reset(easy);

    const bool stoppedAtHead = request.headOnly && exchange.headArrived && code == CURLE_WRITE_ERROR;
    if (code != CURLE_OK && !stoppedAtHead) {
        if (exchange.sinkStopped)
            return failure(HttpErrorKind::Aborted, "the transfer was stopped by its receiver");
        const std::string description = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
        const bool duringBody =
            exchange.bodyStarted || code == CURLE_PARTIAL_FILE || code == CURLE_BAD_CONTENT_ENCODING;
        return failure(duringBody ? HttpErrorKind::BodyRead : HttpErrorKind::Transport, description,
                       causeOf(code));
    }
    exchange.response.status = static_cast<int>(status);
    HttpResult result;
    result.response = std::move(exchange.response);
    return result;
}

}  // namespace sw::net
