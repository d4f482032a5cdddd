/*
 * Checks two render steps on parsed embeds. normalizeEmbeds folds consecutive embeds that share a
 * post address on twitter.com or x.com into the first one's images list. The link-preview getters
 * pull Spotify, YouTube and Twitch identifiers out of an embed's url. embedsOf wraps a JSON embed
 * array in a minimal message and runs it through the real model parser, so how image, footer and
 * color are read is exercised too; embed builds a bare Embed for the preview getters.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"
#include "engine/render/message/LinkPreviews.h"
#include "engine/render/message/NormalizeEmbeds.h"

using namespace sw::render;
using sw::model::Embed;

namespace {

// Splices the array text into a fixed message object that has id, type and timestamp. The parse
// result is dereferenced directly, so each input here must parse.
std::vector<Embed> embedsOf(const char* json) {
    auto message = sw::model::parseMessage(boost::json::parse(
        std::string(R"({"id": "1", "type": 0, "timestamp": "2024-01-02T03:04:05Z", "embeds": )") + json +
        "}"));
    return message->embeds;
}

// Only type and url are set, since the preview cases vary nothing else.
Embed embed(const char* type, const char* url) {
    Embed e;
    e.type = type;
    e.url = url;
    return e;
}

}  // namespace

// The first four entries share one post address. Entries two and three fold into the first, whose
// own image stays at images[0] and in image, and whose description is kept. Color 0 and a blank
// description do not stop entry three from folding. Entry four has a footer and stays apart, so
// the count is 3: the folded post, the footer entry and the example.com link.
TEST(NormalizeEmbeds, FoldsTheImagesOfOnePost) {
    auto embeds = embedsOf(R"([
        {"type": "rich", "url": "https://twitter.com/u/status/1", "description": "post",
         "image": {"url": "https://img/1"}},
        {"type": "rich", "url": "https://twitter.com/u/status/1", "image": {"url": "https://img/2"}},
        {"type": "rich", "url": "https://twitter.com/u/status/1", "color": 0, "description": " ",
         "image": {"url": "https://img/3"}},
        {"type": "rich", "url": "https://twitter.com/u/status/1", "footer": {"text": "x"},
         "image": {"url": "https://img/4"}},
        {"type": "link", "url": "https://example.com"}])");
    auto normalized = normalizeEmbeds(embeds);
    ASSERT_EQ(normalized.size(), 3u);
    ASSERT_EQ(normalized[0].images.size(), 3u);
    EXPECT_EQ(normalized[0].images[0].url, "https://img/1");
    EXPECT_EQ(normalized[0].images[2].url, "https://img/3");
    EXPECT_EQ(normalized[0].image->url, "https://img/1");
    EXPECT_EQ(normalized[0].description, "post");
    EXPECT_EQ(normalized[1].image->url, "https://img/4");  // has a footer: its own embed
    EXPECT_TRUE(normalized[1].images.empty());
    EXPECT_EQ(normalized[2].url, "https://example.com");

    // The service's new name folds alike.
    auto renamed = normalizeEmbeds(embedsOf(R"([
        {"type": "rich", "url": "https://x.com/u/status/1", "image": {"url": "https://img/1"}},
        {"type": "rich", "url": "https://x.com/u/status/1", "image": {"url": "https://img/2"}}])"));
    // The x.com address folds like the twitter.com one: two entries become one with two images.
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].images.size(), 2u);
}

// All four entries stay, and none gains images. The repeated example.com address is not a post,
// and the TWITTER.com post is followed by a different status id.
TEST(NormalizeEmbeds, LeavesOtherRunsAlone) {
    // The same address but not a Twitter post, and a Twitter post followed by another post.
    auto embeds = embedsOf(R"([
        {"url": "https://example.com/p", "image": {"url": "https://img/1"}},
        {"url": "https://example.com/p", "image": {"url": "https://img/2"}},
        {"url": "https://TWITTER.com/u/status/1"},
        {"url": "https://twitter.com/u/status/2", "image": {"url": "https://img/3"}}])");
    auto normalized = normalizeEmbeds(embeds);
    ASSERT_EQ(normalized.size(), 4u);
    for (const auto& e : normalized) {
        EXPECT_TRUE(e.images.empty());
    }
    // A post without an image of its own still gathers the images that follow it.
    auto noOwnImage = normalizeEmbeds(embedsOf(R"([
        {"url": "https://x.test/", "title": "t"},
        {"url": "https://twitter.com/u/status/1"},
        {"url": "https://twitter.com/u/status/1", "image": {"url": "https://img/9"}}])"));
    // The leading non-post entry stays alone. The image-less post absorbs the entry after it, so
    // its image field is filled from the folded one (img/9).
    ASSERT_EQ(noOwnImage.size(), 2u);
    ASSERT_EQ(noOwnImage[1].images.size(), 1u);
    EXPECT_EQ(noOwnImage[1].image->url, "https://img/9");
}

// A track link gives as trackId the path segment after /track/, with the query dropped, and an
// address under /embed/track/. A video-typed embed, an empty id and an album path all yield
// nothing.
TEST(LinkPreviews, SpotifyTracks) {
    auto track = getSpotifyTrack(embed("link", "https://open.spotify.com/track/4uLU6hMC?si=1"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->trackId, "4uLU6hMC");
    EXPECT_EQ(track->embedUrl, "https://open.spotify.com/embed/track/4uLU6hMC");
    EXPECT_FALSE(getSpotifyTrack(embed("video", "https://open.spotify.com/track/4uLU6hMC")));
    EXPECT_FALSE(getSpotifyTrack(embed("link", "https://open.spotify.com/track/?si=1")));
    EXPECT_FALSE(getSpotifyTrack(embed("link", "https://open.spotify.com/album/4uLU6hMC")));
}

// Each case pairs a URL with the id it should yield, or with nullopt. Every id found must also
// build the watch and thumbnail addresses from the id alone. The rejects are a parameter named xv
// instead of v, a value shorter than the others, and another host.
TEST(LinkPreviews, YouTubeVideoForms) {
    struct Case {
        const char* url;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=1", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ?t=4", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtube.com/shorts/a-b_c-d_e-f", "a-b_c-d_e-f"},
        {"https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?xv=dQw4w9WgXcQ", std::nullopt},
        {"https://www.youtube.com/watch?v=short", std::nullopt},
        {"https://vimeo.com/12345678901", std::nullopt},
    };
    for (const auto& c : cases) {
        auto video = getYouTubeVideo(embed("video", c.url));
        // Streams the URL, so a failing case names itself.
        ASSERT_EQ(video.has_value(), c.id.has_value()) << c.url;
        if (video) {
            EXPECT_EQ(video->videoId, *c.id);
            EXPECT_EQ(video->watchUrl, "https://www.youtube.com/watch?v=" + *c.id);
            EXPECT_EQ(video->thumbnailUrl, "https://i.ytimg.com/vi/" + *c.id + "/hqdefault.jpg");
        }
    }
    // The same youtu.be address on a link-typed embed is rejected, so the embed type matters as
    // well as the URL.
    EXPECT_FALSE(getYouTubeVideo(embed("link", "https://youtu.be/dQw4w9WgXcQ")));
}

// Both the clips host and the /clip/ path form give the id, dropping a query and a trailing slash.
// A channel page and a blank url give nothing. The first two results are dereferenced directly, so
// they must be present.
TEST(LinkPreviews, TwitchClips) {
    EXPECT_EQ(getTwitchClip(embed("video", "https://clips.twitch.tv/FunnyClip?x=1"))->clipId, "FunnyClip");
    EXPECT_EQ(getTwitchClip(embed("video", "https://www.twitch.tv/clip/OtherClip/"))->clipId, "OtherClip");
    EXPECT_FALSE(getTwitchClip(embed("video", "https://www.twitch.tv/somechannel")));
    EXPECT_FALSE(getTwitchClip(embed("video", "  ")));
}
