#pragma once

#include <string>
#include <string_view>

#include "engine/model/Attachment.h"

namespace sw::render {

// From the last "." to the end, the point included; "" without a point.
std::string getFileExtension(std::string_view fileName);

// Attachment kinds by file name, as Discord's client shows them.
bool isImageAttachment(std::string_view fileName);
bool isVideoAttachment(std::string_view fileName);
bool isAudioAttachment(std::string_view fileName);
bool isSpoilerAttachment(std::string_view fileName);

enum class AttachmentKind { Image, Video, Audio, File };

// The kind of an attachment: by its file name as above, else by the media type Discord gives
// (image/…, video/…, audio/…), else by the newer formats' extensions (.avif, .heic, .svg, .mkv,
// .opus …); anything else is a file.
AttachmentKind attachmentKind(const model::Attachment& attachment);

// Hidden behind a spoiler: by the "SPOILER_" name or by Discord's spoiler flag.
bool isSpoiler(const model::Attachment& attachment);

// A picture that Discord stores only for a component to show; not a file of the message.
bool isThumbnailOnly(const model::Attachment& attachment);

}  // namespace sw::render
