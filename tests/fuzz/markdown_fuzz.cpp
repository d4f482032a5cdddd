// Any text must parse and render to HTML and plain text without a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render/markdown/HtmlRenderer.h"
#include "engine/render/markdown/MarkdownParser.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/markdown/PlainTextRenderer.h"

namespace {

// Built once and shared. Member 1 is fully known, member 2 is known to be mentioned but has no
// data, and channel 3 and role 4 are known. Any other ID in the text is unknown, so all three
// cases of mention lookup are reached.
const sw::render::MentionContext& mentionContext() {
    static const sw::render::MentionContext context = [] {
        sw::render::MentionContext c;
        c.mentionedMembers["1"] =
            sw::render::MentionMember{"nick", sw::render::MentionUser{"Global", "user"}, {}, {}};
        c.mentionedMembers["2"] = std::nullopt;
        c.mentionedChannels["3"] = sw::render::MentionChannel{"lobby", 2};
        c.mentionedRoles["4"] = sw::render::MentionRole{"mods", 0x3498DB};
        return c;
    }();
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The parse result is discarded. The call tests the parser on its own, apart from the
    // renderers.
    sw::render::parseMarkdown(text);
    sw::render::RenderOptions options = sw::render::buildMentionResolvers(mentionContext());
    // The parity of the input length switches time normalization, so both settings are covered
    // without spending input bytes on it.
    options.utcNormalization = (size % 2) == 0;
    sw::render::renderMarkdownToHtml(text, options);
    // The same text and options go through both renderers, so one input checks both.
    sw::render::renderMarkdownToPlainText(text, options);
    return 0;
}
