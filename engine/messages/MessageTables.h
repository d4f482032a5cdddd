#pragma once

#include <span>
#include <string_view>

namespace sw::messages {

// One language's table as it stands in engine/messages/tables/<code>.json.
struct MessageTableSource {
    std::string_view language;  // the file's name: "en", "zh_CN", "pt_BR" …
    std::string_view json;      // an object from message id to text
};

// Every table compiled into the program, ordered by language code.
std::span<const MessageTableSource> messageTableSources();

}  // namespace sw::messages
