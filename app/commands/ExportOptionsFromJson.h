#pragma once

#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "engine/export/ExportOptions.h"
#include "engine/messages/Message.h"

namespace sw::app {

// The `export_run` options record as the page sends it, read into values once. Missing or
// mistyped fields take their defaults, and an unknown token type, rate limit or thread mode counts
// as the default; an unknown partition mode reads the value as a size. A format that is not in
// the format table is refused: `error` then says which.
struct BridgeExportOptions {
    exporter::ExportOptions options;
    std::optional<messages::Message> error;
};

BridgeExportOptions exportOptionsFromJson(const boost::json::object& options);

}  // namespace sw::app
