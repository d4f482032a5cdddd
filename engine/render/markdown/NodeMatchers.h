#pragma once

#include "engine/render/markdown/Matcher.h"

namespace sw::render {

// Every construct of Discord's markdown, in priority order.
const AggregateMatcher& nodeMatcher();

// Mentions, custom emoji and timestamps only; markdown punctuation stays as written.
const AggregateMatcher& minimalNodeMatcher();

}  // namespace sw::render
