#pragma once

#include <string>
#include <string_view>

#include "engine/export/ExportContext.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// Downloads every medium the message refers to (author avatar and default avatar, the avatars of
// the user of its slash command, attachments,
// stickers, embed images and icons, reaction, inline, poll and button emoji, poll-result emoji,
// the icons of invites the lookups read),
// and those of its quoted and forwarded messages, through the context's resolver, each address
// once per message. The answers fill each message's `assets`. Nothing happens without a resolver.
void localizeMessageAssets(model::Message& message, const ExportContext& context);

// Rewrites every answer localizeMessageAssets stored (the message's, and those of its quoted and
// forwarded messages) through `convert`, for a document that carries media in another form.
void convertMessageAssets(model::Message& message, const AssetTextConverter& convert);

// The text a document shows for a media address of the message: its downloaded copy, else the
// address itself.
std::string assetUrl(const model::Message& message, std::string_view url);

// The explicit media folder when one is set, else "{output file}_Files{separator}".
std::string resolveAssetsDirPath(std::string_view explicitDir, std::string_view outputFilePath,
                                 char separator);

}  // namespace sw::exporter
