#include "engine/export/documents/MessageNames.h"

#include "engine/render/message/CdnAddresses.h"

namespace sw::exporter {

std::string padDiscriminator(std::string_view discriminator) {
    std::string digits(discriminator);
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return digits;
}

std::string authorFullName(const model::User& user) {
    std::string name = user.username.value_or("Unknown");
    if (user.discriminator && !user.discriminator->empty() && *user.discriminator != "0") {
        name += '#';
        name += padDiscriminator(*user.discriminator);
    }
    return name;
}

std::optional<std::string> shownUrl(const std::optional<std::string>& url) {
    std::optional<std::string> processed = render::processUrl(url);
    return processed ? processed : url;
}

}  // namespace sw::exporter
