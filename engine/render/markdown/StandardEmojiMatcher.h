#pragma once

#include "engine/render/markdown/ByteSet.h"
#include "engine/render/markdown/Matcher.h"

namespace sw::render {

// Finds the longest RGI emoji sequence at each position and yields it when the emoji index knows
// its short name; an unknown sequence is skipped whole.
class StandardEmojiMatcher : public Matcher {
  public:
    MatchSearch search(const ParseContext& context, const Segment& s, MatchMemo* memo) const override;
    Node build(const ParseContext& context, const Candidate& candidate) const override;
    const ByteSet* firstBytes() const override;
    const ByteSet* requiredBytes() const override;
};

}  // namespace sw::render
