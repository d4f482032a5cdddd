#pragma once

#include <string>
#include <string_view>

namespace sw::exporter {

// A page opened from disk may not read a file beside it (browsers refuse file:// requests from
// scripts), so an animated sticker stored with the media also gets a script, "{json}.js", that
// the page loads with a <script> tag. It hands the animation to the sticker's element, which is
// the element just before the tag. The animation is written as parsed and re-serialized JSON, so
// the script holds only data besides our own lines, whatever the download held, and without its
// expressions (script inside the animation; the page's player does not run them anyway).
//
// Writes that script for the Lottie file at `jsonPath`; false when the file is not JSON, is
// larger than LOTTIE_SCRIPT_MAX_BYTES, or cannot be written.
bool writeLottieStickerScript(const std::string& jsonPath);

inline constexpr std::size_t LOTTIE_SCRIPT_MAX_BYTES = 32U << 20;

// Whether a media address is an animated (Lottie) sticker.
bool isLottieStickerAddress(std::string_view url);

}  // namespace sw::exporter
