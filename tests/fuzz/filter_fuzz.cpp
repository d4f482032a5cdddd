// Reads the input as a filter expression and, when it compiles, tests it against a fixed
// message and against a message whose text is the input itself.

#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/model/Parse.h"

namespace {

using namespace sw;

// Built once, on first use, and shared by every run. The message carries a nickname, a mention,
// two kinds of reaction emoji, an attachment, a full embed and a poll, so filters on those fields
// have data to test against.
const exporter::FilterableMessage& fixedMessage() {
    static const exporter::FilterableMessage message = exporter::toFilterableMessage(*model::parseMessage(
        boost::json::parse(R"json({"id":"1","type":0,"timestamp":"2024-01-02T03:04:05Z","pinned":true,
          "content":"Hello wörld! see https://discord.gg/abc-1 and 你好 世界 cat_food (c++)",
          "author":{"id":"11","username":"alice","global_name":"Alice","discriminator":"7"},
          "member":{"nick":"Ali"},
          "mentions":[{"id":"12","username":"bob","global_name":"Bob"}],
          "reactions":[{"emoji":{"id":null,"name":"👍"},"count":1},{"emoji":{"id":"5","name":"party"}}],
          "attachments":[{"id":"1","filename":"a.png","content_type":"image/png"}],
          "embeds":[{"title":"T","author":{"name":"A"},"description":"D","footer":{"text":"F"},
                     "fields":[{"name":"n","value":"v"}]}],
          "poll":{"question":{"text":"Q?"},"answers":[{"poll_media":{"text":"yes"}}]}})json")));
    return message;
}

}  // namespace

// Always returns 0. An input that does not compile to a filter ends the run without any matching.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    exporter::MessageFilterResult parsed = exporter::parseMessageFilter(input);
    // Only a compiled filter is exercised. The match results are thrown away, since only crashes
    // and sanitizer reports matter.
    if (parsed.filter) {
        parsed.filter->isMatch(fixedMessage());
        // The match works on a copy, so the shared fixed message stays the same across runs.
        exporter::FilterableMessage echo = fixedMessage();
        // The input becomes the message text, so a filter's own patterns are tested against
        // themselves.
        echo.content = std::string(input);
        parsed.filter->isMatch(echo);
    }
    return 0;
}
