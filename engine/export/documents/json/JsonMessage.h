#pragma once

#include "engine/export/ExportContext.h"
#include "engine/export/documents/json/JsonWriter.h"
#include "engine/model/Embed.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// The message object of a JSON document, forwarded message included, with the tables' key order.
void writeMessageJson(JsonWriter& json, const ExportContext& context, const model::Message& message);

// One embed as JSON documents show it (addresses are never replaced by downloaded copies).
void writeEmbedJson(JsonWriter& json, const ExportContext& context, const model::Embed& embed);

}  // namespace sw::exporter
