#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fake-discord/AttachmentSigner.h"
#include "tools/fake-discord/SearchReadiness.h"
#include "tools/fake-discord/World.h"

namespace sw::fake {

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Query parameters, last value wins (as Discord reads them).
using QueryParams = std::map<std::string, std::string, std::less<>>;

// Discord's JSON error answers: {"message": "...", "code": N}.
Reply errorReply(int status, std::string_view message, int code);
Reply unauthorizedReply();

// `body` serialized with `key` added as a plain decimal ("2.314", "2"), as Discord writes its
// `retry_after` values; the JSON writer would use exponent notation ("2.314E0").
std::string withDecimal(const boost::json::object& body, std::string_view key, double value);

// What answers depend on besides the world: state that changes while the server runs.
struct ServingState {
    SearchReadiness& searches;
    AttachmentSigner& signer;
};

// The route an API path belongs to for rate limiting: the template with the major parameter
// (channel or guild id) kept and every other id replaced, e.g. "/channels/42/messages/{id}".
std::string routeBucketKey(std::string_view apiPath);

// Answers GET `apiPath` (the decoded path after "/api/v10") for an authorized token.
Reply answerApi(const World& world, const TokenGrant& grant, std::string_view apiPath,
                const QueryParams& query, ServingState& state);

}  // namespace sw::fake
