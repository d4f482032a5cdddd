#pragma once

#include <string>

#include "engine/model/Message.h"

namespace sw::exporter {

// What a document shows for one of the message's media addresses: the downloaded copy when the
// export fetched it, else the address itself.
inline const std::string& assetUrl(const model::Message& message, const std::string& url) {
    auto found = message.assets.find(url);
    return found != message.assets.end() ? found->second : url;
}

}  // namespace sw::exporter
