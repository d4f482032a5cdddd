// Reads the input as a message listing (or a single message) and builds the records and the
// filter's view of them: no payload, however malformed, may crash the reader.

#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/export/filter/FilterableMessage.h"
#include "engine/model/Parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sw;
    boost::system::error_code ec;
    boost::json::value json =
        boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec);
    if (ec) {
        return 0;
    }
    for (const model::Message& message : model::parseMessages(json)) {
        exporter::toFilterableMessage(message);
    }
    if (std::optional<model::Message> message = model::parseMessage(json)) {
        model::Message copy = *message;
        exporter::toFilterableMessage(copy);
    }
    model::parseChannel(json);
    model::parseMember(json);
    model::parseInvite(json);
    model::parseThreadListing(json);
    return 0;
}
