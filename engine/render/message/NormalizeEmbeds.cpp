/*
 * Merges the image-only embeds that follow a post into one embed with several images.
 * normalizeEmbeds walks the list once. For each Twitter or X post, it absorbs the run of directly
 * following embeds that isExtraImageOf accepts, and it copies all other embeds unchanged, in
 * order.
 */
#include "engine/render/message/NormalizeEmbeds.h"

#include <string>

#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {
namespace {

// The service's old and new names; posts from either carry their pictures as separate embeds.
constexpr std::string_view TWITTER_HOSTS[] = {"://twitter.com/", "://x.com/"};

bool isTwitterPost(const model::Embed& embed) {
    if (!embed.url) {
        return false;
    }
    const std::string url = text::lowerAscii(*embed.url);
    for (std::string_view host : TWITTER_HOSTS) {
        if (url.find(host) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A further image of the same post: the same address and nothing but an image.
bool isExtraImageOf(const model::Embed& candidate, const model::Embed& first) {
    return candidate.url == first.url && !candidate.timestamp && !candidate.author &&
           candidate.color.value_or(0) == 0 &&
           (!candidate.description || text::isJsBlank(*candidate.description)) && candidate.fields.empty() &&
           candidate.image && !candidate.footer;
}

}  // namespace

std::vector<model::Embed> normalizeEmbeds(const std::vector<model::Embed>& embeds) {
    if (embeds.size() <= 1) {
        return embeds;
    }
    std::vector<model::Embed> out;
    out.reserve(embeds.size());
    for (std::size_t i = 0; i < embeds.size(); ++i) {
        const model::Embed& first = embeds[i];
        std::size_t next = i + 1;
        if (isTwitterPost(first)) {
            while (next < embeds.size() && isExtraImageOf(embeds[next], first)) {
                ++next;
            }
        }
        if (next == i + 1) {
            out.push_back(first);
            continue;
        }
        // At least one extra embed follows here, and each has an image, so images is never empty
        // and front() is valid even when the first embed had no image. For example, [post, image,
        // image, other] becomes [post with three images, other].
        model::Embed merged = first;
        merged.images.clear();
        if (first.image) {
            merged.images.push_back(*first.image);
        }
        for (std::size_t j = i + 1; j < next; ++j) {
            merged.images.push_back(*embeds[j].image);
        }
        merged.image = merged.images.front();
        out.push_back(std::move(merged));
        // Once the loop increments i, the walk resumes just after the absorbed run.
        i = next - 1;
    }
    return out;
}

}  // namespace sw::render
