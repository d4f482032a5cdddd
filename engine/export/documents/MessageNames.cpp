#include "engine/export/documents/MessageNames.h"

namespace sw::exporter {

std::string padDiscriminator(std::string_view discriminator) {
    std::string digits(discriminator);
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return digits;
}

}  // namespace sw::exporter
