#include "engine/render/markdown/StartingMembers.h"

#include <stdexcept>

namespace sw::render {

StartingMembers::StartingMembers(const std::vector<Member>& members) {
    if (members.size() > MAX_MEMBERS) {
        throw std::logic_error("an aggregate matcher has more members than a walk can track");
    }
    for (std::size_t member = 0; member < members.size(); ++member) {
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
        bool startsBeyondAscii = false;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (!first->contains(static_cast<unsigned char>(byte))) {
                continue;
            }
            if (byte < 0x80) {
                startingWith_[byte] |= bit;
            } else {
                startsBeyondAscii = true;
            }
        }
        // A member that starts with some multi-byte character is asked on any text beyond ASCII:
        // telling lead bytes apart here would save little.
        if (startsBeyondAscii) {
            for (std::size_t byte = 0x80; byte < 256; ++byte) {
                startingWith_[byte] |= bit;
            }
        }
    }
}

}  // namespace sw::render
