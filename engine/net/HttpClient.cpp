/*
 * Holds one client's shared libcurl state and routes every request through Impl::run, which leases
 * an easy handle and passes it to runTransfer. Failures, including exceptions while preparing a
 * transfer, come back as an HttpResult carrying an error rather than as exceptions. performAll
 * spreads its requests over up to 16 threads, the caller's included.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/net/CurlShare.h"
#include "engine/net/EasyHandlePool.h"
#include "engine/net/RootCertificates.h"
#include "engine/net/Transfer.h"
#include "engine/net/TrustStore.h"

namespace sw::net {
namespace {

// Enough for the lookups that run side by side without opening a crowd of connections to one host.
constexpr std::size_t MAX_PARALLEL_TRANSFERS = 16;

// The newlines around each extra PEM block keep it on lines of its own, even when the text before
// it has no trailing newline.
std::string buildCaBundle(const std::vector<std::string>& extraCaPem) {
    std::string bundle(rootCertificatesPem());
    for (const std::string& pem : extraCaPem)
        bundle.append("\n").append(pem).append("\n");
    return bundle;
}

}  // namespace

struct HttpClient::Impl {
    CurlShare share;
    TrustStore trust;     // outlives every connection of the pool's handles
    EasyHandlePool pool;  // destroyed before the share its handles point to
    TransferSettings settings;

    explicit Impl(Options options) : trust(buildCaBundle(options.extraCaPem)) {
        // If growing the list fails, the entries already added are freed before throwing, because
        // the destructor never runs for an Impl whose constructor threw.
        for (const std::string& entry : options.resolveOverrides) {
            curl_slist* grown = curl_slist_append(settings.resolve, entry.c_str());
            if (grown == nullptr) {
                curl_slist_free_all(settings.resolve);
                throw std::runtime_error("out of memory while setting up the HTTP client");
            }
            settings.resolve = grown;
        }
        settings.share = share.handle();
        settings.trust = &trust;
        // A proxy given in the options replaces the environment entirely, even when all of its
        // fields are empty.
        settings.proxy = options.proxy ? std::move(*options.proxy) : ProxySettings::fromProcessEnvironment();
        settings.connectTimeout = options.connectTimeout;
        settings.totalTimeout = options.totalTimeout;
        settings.maxRedirects = options.maxRedirects;
        settings.userAgent = std::move(options.userAgent);
    }
    ~Impl() { curl_slist_free_all(settings.resolve); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    HttpResult run(const HttpRequest& request, const BodySink* sink,
                   const DeclaredBodyLength* declaredLength = nullptr) {
        try {
            EasyHandlePool::Lease lease = pool.acquire();
            if (lease.get() == nullptr) {
                HttpResult result;
                result.error = "libcurl could not start a transfer";
                return result;
            }
            // The lease is still alive here, so the handle goes back to the pool only after
            // runTransfer has returned.
            return runTransfer(lease.get(), settings, request, sink, declaredLength);
        } catch (const std::exception& e) {
            HttpResult result;
            result.error = std::string("the transfer could not be prepared: ") + e.what();
            return result;
        }
    }
};

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::perform(const HttpRequest& request) const {
    return impl_->run(request, nullptr);
}

HttpResult HttpClient::perform(const HttpRequest& request, const BodySink& sink) const {
    return impl_->run(request, &sink);
}

HttpResult HttpClient::perform(const HttpRequest& request, const BodySink& sink,
                               const DeclaredBodyLength& declaredLength) const {
    return impl_->run(request, &sink, &declaredLength);
}

std::vector<HttpResult> HttpClient::performAll(std::span<const HttpRequest> requests) const {
    std::vector<HttpResult> results(requests.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each thread claims the next unclaimed index with an atomic increment until the counter
        // passes the end, so every request runs once and writes only its own slot.
        for (std::size_t i = next++; i < requests.size(); i = next++)
            results[i] = impl_->run(requests[i], nullptr);
    };
    {
        std::vector<std::jthread> helpers;
        // Example: 40 requests give 16 threads (the caller plus 15 helpers), and 3 requests give
        // 3.
        const std::size_t wanted = std::min(requests.size(), MAX_PARALLEL_TRANSFERS);
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads only means less overlap; this thread still drains the queue
            }
        }
        // Leaving this block joins every jthread, so all results are filled before they are
        // returned.
        work();
    }
    return results;
}

}  // namespace sw::net
