#include "engine/render/message/AttachmentKinds.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/text/Ascii.h"

namespace sw::render {
namespace {

template <std::size_t N>
bool hasExtension(std::string_view fileName, const std::array<std::string_view, N>& extensions) {
    const std::string extension = text::lowerAscii(getFileExtension(fileName));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

constexpr std::array<std::string_view, 6> IMAGE = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};
constexpr std::array<std::string_view, 4> VIDEO = {".gifv", ".mp4", ".webm", ".mov"};
constexpr std::array<std::string_view, 5> AUDIO = {".mp3", ".wav", ".ogg", ".flac", ".m4a"};

}  // namespace

std::string getFileExtension(std::string_view fileName) {
    auto point = fileName.rfind('.');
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
    return fileName.starts_with("SPOILER_");
}

}  // namespace sw::render
