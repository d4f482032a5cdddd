/*
 * Finds constructs in a segment and turns the segment into a list of nodes, with plain text
 * filling the gaps. matchAll asks a matcher, usually an AggregateMatcher, to search from the
 * current position. It emits a fallback node for the text before the match, builds the match and
 * resumes at the match's end. During one walk a MatchMemo keeps each member's last answer together
 * with the range of starts it holds for, so a member is searched again only when the walk leaves
 * that range. prepare sizes the memo before answer or take index it, and only its first call acts;
 * slot vectors come from a per-thread pool and go back to it when the memo dies. parseSegment adds
 * the depth limit on top of matchAll.
 */
#include "engine/render/markdown/Matcher.h"

#include <bit>

#include "engine/text/Utf8.h"

namespace sw::render {

namespace {

// An answer whose validTo is UNBOUNDED covers every later start, since no position exceeds npos.
constexpr std::size_t UNBOUNDED = std::string_view::npos;

// Slot vectors are reused by later walks on the same thread; nested walks hold one each. The
// pool never grows past its first allocation, so returning a vector cannot throw.
constexpr std::size_t SLOT_POOL_SIZE = MAX_DEPTH + 8;

// The lambda runs once per thread and leaves the pool empty with room for SLOT_POOL_SIZE vectors.
// A pooled vector keeps its own capacity, so a later memo reuses that storage.
std::vector<std::vector<MatchSearch>>& slotPool() {
    thread_local std::vector<std::vector<MatchSearch>> pool = [] {
        std::vector<std::vector<MatchSearch>> vectors;
        vectors.reserve(SLOT_POOL_SIZE);
        return vectors;
    }();
    return pool;
}

// Builds the pairs in member order, either set possibly null, so bit i of StartingMembers::in
// stands for matchers_[i], which prepare and search index by countr_zero.
std::vector<StartingMembers::Member> bytesOf(const std::vector<const Matcher*>& members) {
    std::vector<StartingMembers::Member> bytes;
    for (const Matcher* member : members) {
        bytes.push_back({member->firstBytes(), member->requiredBytes()});
    }
    return bytes;
}

}  // namespace

// Takes the most recently returned vector when the pool has one; otherwise slots_ starts empty and
// prepare sizes it. A reused vector may still hold answers from an earlier walk, which is why
// prepare resets the live slots.
MatchMemo::MatchMemo(std::optional<std::uint64_t> knownLive) : knownLive_(knownLive) {
    std::vector<std::vector<MatchSearch>>& pool = slotPool();
    if (!pool.empty()) {
        slots_ = std::move(pool.back());
        pool.pop_back();
    }
}

// A full pool refuses the vector, which is then freed with the memo; otherwise it goes back with
// its stale answers, to be reset by the next prepare.
MatchMemo::~MatchMemo() {
    std::vector<std::vector<MatchSearch>>& pool = slotPool();
    if (pool.size() < SLOT_POOL_SIZE) {
        pool.push_back(std::move(slots_));
    }
}

// Every AggregateMatcher search in the walk calls this, but only the first acts. That first search
// starts at the walk's start, so `walked` is the whole segment and the live set covers the entire
// walk.
void MatchMemo::prepare(std::size_t members, const StartingMembers& starting, const Segment& walked) {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    // Only grows: a larger reused vector keeps its extra slots, and non-live slots are never read.
    if (slots_.size() < members) {
        slots_.resize(members);
    }
    live_ = knownLive_ ? *knownLive_ : starting.in(walked.text());
    // Clears the lowest set bit each turn, so live 0b1010 resets slots 1 and 3. An empty range
    // (from 1, to 0) forces the first answer call for each live member to search.
    for (std::uint64_t rest = live_; rest != 0; rest &= rest - 1) {
        MatchSearch& slot = slots_[static_cast<std::size_t>(std::countr_zero(rest))];
        slot.validFrom = 1;
        slot.validTo = 0;
    }
}

// Reuses the stored answer while s.start lies in [validFrom, validTo], and otherwise searches the
// member again without a memo and stores the result. Example: a match found at 10 by a search from
// 0 gives range [0, 10] and serves starts 0 to 10; a walk now at 12 searches afresh.
MatchSearch& MatchMemo::answer(std::size_t slot, const Matcher& member, const ParseContext& context,
                               const Segment& s) {
    MatchSearch& known = slots_[slot];
    if (known.validFrom > s.start || known.validTo < s.start) {
        known = member.search(context, s, nullptr);
    }
    return known;
}

// The caller must take only a slot whose answer holds a candidate. Emptying the slot matters
// because the walk moves past this match, so the stored answer would describe consumed text.
Candidate MatchMemo::take(std::size_t slot) {
    MatchSearch& known = slots_[slot];
    Candidate found = *known.found;
    known.found.reset();
    known.validFrom = 1;
    known.validTo = 0;
    return found;
}

RegexMatcher::RegexMatcher(std::string_view pattern, std::uint32_t flags, RegexTransform transform,
                           RegexAccept accept, std::string_view requiredAnyOf)
    : pattern_(pattern, flags & ~FIRST_CLOSER_DECIDES),
      firstCloserDecides_((flags & FIRST_CLOSER_DECIDES) != 0),
      transform_(std::move(transform)),
      accept_(std::move(accept)) {
    if (!requiredAnyOf.empty()) {
        requiredAnyOf_.emplace();
        for (char c : requiredAnyOf) {
            requiredAnyOf_->set(static_cast<unsigned char>(c));
        }
    }
}

// The caller's set replaces the pattern's own analysis; without one, whatever the pattern reports
// is passed on.
const ByteSet* RegexMatcher::requiredBytes() const {
    return requiredAnyOf_ ? &*requiredAnyOf_ : pattern_.requiredBytes();
}

// Returns the first match that ends inside the segment and passes accept_. validFrom starts at
// s.start and moves to the end of each declined match. validTo is the accepted match's start,
// since any start up to it finds the same match. With no match, the answer holds for all later
// starts.
MatchSearch RegexMatcher::search(const ParseContext&, const Segment& s, MatchMemo*) const {
    const std::size_t end = s.end();
    std::size_t p = s.start;
    std::size_t validFrom = s.start;
    PatternMatch match;
    // No pattern matches empty text, so a match starting at the segment's end would run past
    // it: the last start worth trying is the one before.
    while (p < end && pattern_.search(s.source, p, end - 1, match)) {
        // The pattern sees the whole source, so a match may extend past the segment; such a match
        // does not count here.
        if (match.end > end) {
            // The flag says no later start could close inside the segment, so the search reports
            // no match at once.
            if (firstCloserDecides_) {
                break;
            }
            // Shorter alternatives at the same start are not tried.
            p = text::nextUtf8Character(s.source, match.start);
            continue;
        }
        Segment matched{s.source, match.start, match.end - match.start};
        // Without accept_, every match inside the segment counts.
        if (!accept_ || accept_(matched, match)) {
            return MatchSearch{Candidate{matched, match, this}, validFrom, match.start};
        }
        // The search goes on after the declined match. A later search that starts inside it could
        // find a match this one skipped (one that begins at its closing mark, say), so the answer
        // holds only for starts from its end on.
        p = match.end;
        validFrom = match.end;
    }
    // Reached when the pattern finds nothing more, when declined matches carry p to the end, or
    // when the first closer ran past the end.
    return MatchSearch{std::nullopt, validFrom, UNBOUNDED};
}

// The groups hold offsets into the whole source, so the transform reads them through
// candidate.segment.source.
Node RegexMatcher::build(const ParseContext& context, const Candidate& candidate) const {
    return transform_(context, candidate.segment, candidate.groups);
}

// The needle's first byte starts every occurrence and its last byte lies in every occurrence;
// these are what firstBytes and requiredBytes report.
StringMatcher::StringMatcher(std::string needle, StringTransform transform)
    : needle_(std::move(needle)), transform_(std::move(transform)) {
    firstBytes_.set(static_cast<unsigned char>(needle_.front()));
    lastBytes_.set(static_cast<unsigned char>(needle_.back()));
}

// The answer holds for every start from s.start up to the occurrence, or for all later starts when
// there is none. Example: "@here" found at 7 by a search from 0 gives range [0, 7].
MatchSearch StringMatcher::search(const ParseContext&, const Segment& s, MatchMemo*) const {
    // An occurrence that does not lie wholly inside the segment never counts, so the search
    // stops at the segment's end.
    std::size_t at = s.source.substr(0, s.end()).find(needle_, s.start);
    if (at == std::string_view::npos) {
        return MatchSearch{std::nullopt, s.start, UNBOUNDED};
    }
    return MatchSearch{Candidate{Segment{s.source, at, needle_.size()}, {}, this}, s.start, at};
}

Node StringMatcher::build(const ParseContext& context, const Candidate& candidate) const {
    return transform_(context, candidate.segment);
}

// matchers_ is declared before starting_, so it is already filled when bytesOf reads it.
AggregateMatcher::AggregateMatcher(std::vector<const Matcher*> matchers)
    : matchers_(std::move(matchers)), starting_(bytesOf(matchers_)) {}

// Keeps the member match that starts earliest. The strict < and list-order visiting give ties to
// the member listed first. Both loops stop once a member matches at s.start, since nothing can
// start earlier. With a memo only live members are asked and their answers are reused; without
// one, every member is searched afresh.
MatchSearch AggregateMatcher::search(const ParseContext& context, const Segment& s, MatchMemo* memo) const {
    std::optional<Candidate> best;
    std::optional<std::size_t> bestSlot;
    std::size_t bestStart = UNBOUNDED;
    if (memo != nullptr) {
        memo->prepare(matchers_.size(), starting_, s);
        // Ascending bits visit the members in list order, which the tie rule needs.
        for (std::uint64_t rest = memo->liveMembers(); rest != 0 && bestStart != s.start; rest &= rest - 1) {
            const auto slot = static_cast<std::size_t>(std::countr_zero(rest));
            const std::optional<Candidate>& found = memo->answer(slot, *matchers_[slot], context, s).found;
            if (found && found->segment.start < bestStart) {
                bestStart = found->segment.start;
                bestSlot = slot;
            }
        }
    } else {
        for (std::size_t slot = 0; slot < matchers_.size() && bestStart != s.start; ++slot) {
            if (std::optional<Candidate> found = matchers_[slot]->search(context, s, nullptr).found;
                found && found->segment.start < bestStart) {
                bestStart = found->segment.start;
                best = found;
            }
        }
    }
    // Taking only the winner, after the loop, leaves the losing members' answers stored for later
    // positions in the walk.
    if (bestSlot) {
        best = memo->take(*bestSlot);
    }
    // The members' ranges differ, so the aggregate's own answer is claimed for s.start alone.
    return MatchSearch{best, s.start, s.start};
}

// The candidate records the member that found it, so building goes straight to that member.
Node AggregateMatcher::build(const ParseContext& context, const Candidate& candidate) const {
    return candidate.by->build(context, candidate);
}

// Each search covers the rest of the segment from the current position to the fixed end, which the
// memo's ranges rely on. Example: over "a X b", where a member matches X, the walk gives a
// fallback for "a ", X's node, and a fallback for " b".
NodeList matchAll(const Matcher& matcher, const ParseContext& context, const Segment& s, Fallback fallback,
                  std::optional<std::uint64_t> knownLive) {
    NodeList nodes;
    // Most walks give a few nodes (text, a construct, text): room for them at once saves the
    // repeated growth of a vector of large elements.
    nodes.reserve(4);
    MatchMemo memo(knownLive);
    std::size_t position = s.start;
    const std::size_t end = s.end();
    while (position < end) {
        Segment rest = segRelocate(s, position, end - position);
        std::optional<Candidate> found = matcher.search(context, rest, &memo).found;
        // Nothing matches in the rest, so the remaining text becomes one fallback node below.
        if (!found) {
            break;
        }
        if (found->segment.start > position) {
            nodes.push_back(fallback(segRelocate(s, position, found->segment.start - position)));
        }
        nodes.push_back(matcher.build(context, *found));
        position = found->segment.end();
    }
    if (position < end) {
        nodes.push_back(fallback(segRelocate(s, position, end - position)));
    }
    return nodes;
}

// Transforms call back here for their inner text with the deeper context. Example: a call at depth
// 31 parses at depth 32, and any parseSegment call nested inside it returns plain text.
NodeList parseSegment(const ParseContext& context, const Segment& s, const Matcher& matcher,
                      std::optional<std::uint64_t> knownLive) {
    // At the limit nothing is matched, so the segment becomes one text node with its markup
    // included.
    if (context.depth >= MAX_DEPTH) {
        return NodeList{TextNode{std::string(s.text())}};
    }
    ParseContext deeper{context.depth + 1};
    return matchAll(
        matcher, deeper, s, [](const Segment& gap) { return Node{TextNode{std::string(gap.text())}}; },
        knownLive);
}

// Locates the group by searching for its text within the match, not by offsets. Example: a match
// "**b**" at 10 with group "b" gives rfind 2, so the segment starts at 12 with length 1. An empty
// group text makes rfind return the match length, placing an empty segment at the match's end.
Segment childSegment(const Segment& matched, const PatternMatch& match, int group) {
    if (!match.hasGroup(group)) {
        return Segment{matched.source, matched.start, 0};
    }
    std::string_view groupText = match.group(matched.source, group);
    std::size_t at = matched.text().rfind(groupText);
    return Segment{matched.source, matched.start + at, groupText.size()};
}

}  // namespace sw::render
