/*
 * Sorts attachments into kinds for display: first by the lowercased extension against a core list
 * per kind, then by the media type, then by a second list of newer extensions. It also reads the
 * spoiler and thumbnail bits from the attachment's flags. Every check on a name goes through
 * getFileExtension, so only the text after the last point counts.
 */
#include "engine/render/message/AttachmentKinds.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/text/Ascii.h"

namespace sw::render {
namespace {

template <std::size_t N>
bool hasExtension(std::string_view fileName, const std::array<std::string_view, N>& extensions) {
    // Lowercasing makes "PHOTO.JPG" match ".jpg". Only the last extension counts, so
    // "clip.mp4.zip" gives ".zip" and matches nothing.
    const std::string extension = text::lowerAscii(getFileExtension(fileName));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

constexpr std::array<std::string_view, 6> IMAGE = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};
constexpr std::array<std::string_view, 4> VIDEO = {".gifv", ".mp4", ".webm", ".mov"};
constexpr std::array<std::string_view, 5> AUDIO = {".mp3", ".wav", ".ogg", ".flac", ".m4a"};
constexpr std::array<std::string_view, 7> NEWER_IMAGE = {".avif", ".heic", ".heif", ".svg",
                                                         ".apng", ".jfif", ".tiff"};
constexpr std::array<std::string_view, 4> NEWER_VIDEO = {".mkv", ".m4v", ".ogv", ".avi"};
constexpr std::array<std::string_view, 4> NEWER_AUDIO = {".opus", ".aac", ".weba", ".oga"};

// Absent flags read as 0, so no flag is set.
bool hasFlag(const model::Attachment& attachment, std::int64_t flag) {
    return (attachment.flags.value_or(0) & flag) != 0;
}

}  // namespace

std::string getFileExtension(std::string_view fileName) {
    auto point = fileName.rfind('.');
    // The point is kept, so "a.png" gives ".png"; a name ending in "." gives ".".
    return point == std::string_view::npos ? "" : std::string(fileName.substr(point));
}

bool isImageAttachment(std::string_view fileName) {
    return hasExtension(fileName, IMAGE);
}
bool isVideoAttachment(std::string_view fileName) {
    return hasExtension(fileName, VIDEO);
}
bool isAudioAttachment(std::string_view fileName) {
    return hasExtension(fileName, AUDIO);
}
bool isSpoilerAttachment(std::string_view fileName) {
    // The prefix is case-sensitive, so "spoiler_x.png" is not a spoiler by name.
    return fileName.starts_with("SPOILER_");
}

AttachmentKind attachmentKind(const model::Attachment& attachment) {
    const std::string name = attachment.filename.value_or("");
    // The name is tried before the media type, so "a.gif" sent as video/mp4 is still an image. An
    // absent name is "" and matches no list.
    if (isImageAttachment(name)) {
        return AttachmentKind::Image;
    }
    if (isVideoAttachment(name)) {
        return AttachmentKind::Video;
    }
    if (isAudioAttachment(name)) {
        return AttachmentKind::Audio;
    }
    const std::string type = text::lowerAscii(attachment.content_type.value_or(""));
    // The media type is lowercased, so "Image/PNG" counts as an image.
    if (type.starts_with("image/") || hasExtension(name, NEWER_IMAGE)) {
        return AttachmentKind::Image;
    }
    if (type.starts_with("video/") || hasExtension(name, NEWER_VIDEO)) {
        return AttachmentKind::Video;
    }
    if (type.starts_with("audio/") || hasExtension(name, NEWER_AUDIO)) {
        return AttachmentKind::Audio;
    }
    return AttachmentKind::File;
}

bool isSpoiler(const model::Attachment& attachment) {
    return isSpoilerAttachment(attachment.filename.value_or("")) ||
           hasFlag(attachment, model::Attachment::IS_SPOILER);
}

bool isThumbnailOnly(const model::Attachment& attachment) {
    return hasFlag(attachment, model::Attachment::IS_THUMBNAIL);
}

}  // namespace sw::render
