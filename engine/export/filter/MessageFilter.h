#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/export/filter/Filter.h"
#include "engine/messages/Message.h"

namespace sw::exporter {

// The outcome of reading a filter expression: a filter, no filter at all (the expression was
// blank), or the error that says which part could not be read.
struct MessageFilterResult {
    FilterPtr filter;                        // null when the expression was blank or on error
    std::optional<messages::Message> error;  // filter.unreadable, with the unreadable rest
};

MessageFilterResult parseMessageFilter(std::string_view expression,
                                       const discord::Endpoints& endpoints = discord::Endpoints{});

}  // namespace sw::exporter
