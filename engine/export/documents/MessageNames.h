#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/model/User.h"

namespace sw::exporter {

// A discriminator left-padded with zeros to four digits ("7" → "0007").
std::string padDiscriminator(std::string_view discriminator);

// The user name, followed by "#" and the four-digit discriminator for accounts that still have
// one (not "0"); "Unknown" without a user name.
std::string authorFullName(const model::User& user);

// The address a document shows: the neutralised address (javascript: and the like become "#"),
// or the original when there was nothing to neutralise (an empty address stays empty).
std::optional<std::string> shownUrl(const std::optional<std::string>& url);

}  // namespace sw::exporter
