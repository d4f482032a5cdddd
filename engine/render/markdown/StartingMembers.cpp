/*
 * Fills the per-byte tables that StartingMembers::in ORs together. Each member gets the bit of its
 * position. That bit is set in startingWith_ for every byte the member can start with and in
 * satisfiedBy_ for every byte it requires, or in startAnywhere_ or requireNothing_ when the
 * matching set is null.
 */
#include "engine/render/markdown/StartingMembers.h"

#include <stdexcept>

#include "engine/text/Utf8.h"

namespace sw::render {

StartingMembers::StartingMembers(const std::vector<Member>& members) {
    if (members.size() > MAX_MEMBERS) {
        throw std::logic_error("an aggregate matcher has more members than a walk can track");
    }
    for (std::size_t member = 0; member < members.size(); ++member) {
        // For example, member 3 gets bit 0b1000; the MAX_MEMBERS check above keeps this shift
        // inside 64 bits.
        const std::uint64_t bit = std::uint64_t{1} << member;
        const ByteSet* first = members[member].firstBytes;
        const ByteSet* required = members[member].requiredBytes;
        if (required == nullptr) {
            requireNothing_ |= bit;
        } else {
            for (std::size_t byte = 0; byte < 256; ++byte) {
                if (required->contains(static_cast<unsigned char>(byte))) {
                    satisfiedBy_[byte] |= bit;
                }
            }
        }
        if (first == nullptr) {
            startAnywhere_ |= bit;
            continue;
        }
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const auto value = static_cast<unsigned char>(byte);
            // A continuation byte never starts a character, so it starts no match either.
            if (first->contains(value) && !text::isUtf8Continuation(value)) {
                startingWith_[byte] |= bit;
            }
        }
    }
}

}  // namespace sw::render
