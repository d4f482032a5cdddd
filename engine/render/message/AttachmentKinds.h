#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// From the last "." to the end, the point included; "" without a point.
std::string getFileExtension(std::string_view fileName);

// Attachment kinds by file name, as Discord's client shows them.
bool isImageAttachment(std::string_view fileName);
bool isVideoAttachment(std::string_view fileName);
bool isAudioAttachment(std::string_view fileName);
bool isSpoilerAttachment(std::string_view fileName);

}  // namespace sw::render
