#include "engine/export/media/LottieStickerScript.h"

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>

#include "engine/files/StagedFile.h"

namespace sw::exporter {

namespace {

// Starts the animation in the element before the script tag, as the page's own sticker script
// would, and keeps that script from trying to fetch the file.
constexpr std::string_view SCRIPT_START = R"JS((function (element, animation) {
  if (!element) return;
  element.removeAttribute('data-source');
  if (!window.lottie) { element.innerHTML = '<strong>[Sticker cannot be rendered]</strong>'; return; }
  lottie.loadAnimation({ container: element, renderer: 'svg', loop: true, autoplay: true, animationData: animation });
})(document.currentScript && document.currentScript.previousElementSibling, )JS";
constexpr std::string_view SCRIPT_END = ");\n";

// Lottie keeps a property's expression, script for the player to run, as a text under "x". The
// same key holds data elsewhere (easing handles, a split position's x part), never as a text.
void dropExpressions(boost::json::value& value) {
    if (boost::json::object* object = value.if_object()) {
        if (const boost::json::value* expression = object->if_contains("x");
            expression && expression->is_string()) {
            object->stable_erase("x");
        }
        for (auto& member : *object) {
            dropExpressions(member.value());
        }
    } else if (boost::json::array* array = value.if_array()) {
        for (boost::json::value& element : *array) {
            dropExpressions(element);
        }
    }
}

}  // namespace

bool writeLottieStickerScript(const std::string& jsonPath) {
    try {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(jsonPath, error);
        if (error || size > LOTTIE_SCRIPT_MAX_BYTES) {
            return false;
        }
        std::ifstream in(jsonPath, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
            return false;
        }
        boost::system::error_code parseError;
        boost::json::value animation = boost::json::parse(text, parseError);
        if (parseError || !animation.is_object()) {
            return false;
        }
        dropExpressions(animation);
        const std::filesystem::path target(jsonPath + ".js");
        files::StagedFile file(target.parent_path());
        file.write(SCRIPT_START);
        file.write(boost::json::serialize(animation));
        file.write(SCRIPT_END);
        file.finish();
        file.publish(target);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool isLottieStickerAddress(std::string_view url) {
    const std::size_t query = url.find('?');
    const std::string_view path = url.substr(0, query);
    return path.find("/stickers/") != std::string_view::npos && path.ends_with(".json");
}

}  // namespace sw::exporter
