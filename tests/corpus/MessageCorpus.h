#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/markdown/MentionContext.h"

namespace sw::corpus {

struct MessageCorpus {
    std::vector<std::string> texts;
    std::int64_t messages = 0;
};

// Every non-empty text of the corpus's messages that the HTML export renders as markdown:
// contents, and embed titles, descriptions and field names and values. `sourceDir` is the
// repository's root. Throws std::runtime_error when the file cannot be read.
MessageCorpus loadMessageCorpus(const std::string& sourceDir);

// The member, channel and role that the corpus's mentions resolve to, with dates in UTC.
render::MentionContext corpusMentionContext();

}  // namespace sw::corpus
