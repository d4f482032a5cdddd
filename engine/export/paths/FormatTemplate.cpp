/*
 * Swaps the text after a file template's last dot for the format's extension, leaving
 * extensionless and folder templates as they are.
 */
#include "engine/export/paths/FormatTemplate.h"

#include "engine/export/paths/PathArithmetic.h"

namespace sw::exporter {

std::string templateForFormat(std::string_view pathTemplate, std::string_view extension) {
    if (hasNoExtension(pathTemplate) || endsWithSeparator(pathTemplate)) {
        return std::string(pathTemplate);
    }
    return std::string(pathTemplate.substr(0, pathTemplate.rfind('.') + 1)) + std::string(extension);
}

}  // namespace sw::exporter
