#pragma once

#include <string>
#include <string_view>

namespace sw::exporter {

// A discriminator left-padded with zeros to four digits ("7" → "0007").
std::string padDiscriminator(std::string_view discriminator);

}  // namespace sw::exporter
