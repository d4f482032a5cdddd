/*
 * Recognizes embeds that link to a Spotify track, a YouTube video or a Twitch clip and pulls out
 * their ids. Each getter first requires a non-blank address and the right embed kind: Link for
 * Spotify, Video for the other two. It then looks for a known address prefix, and for YouTube it
 * also builds the watch and thumbnail addresses from the id.
 */
#include "engine/render/message/LinkPreviews.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/render/message/EmbedFields.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {
namespace {

constexpr std::string_view SPOTIFY_TRACK = "open.spotify.com/track/";
constexpr std::string_view SPOTIFY_PLAYER = "https://open.spotify.com/embed/track/";
constexpr std::string_view YOUTUBE_DOMAIN = "youtube.com";
constexpr std::string_view YOUTUBE_SHORT_LINK = "youtu.be/";
constexpr std::string_view YOUTUBE_WATCH = "https://www.youtube.com/watch?v=";
constexpr std::string_view YOUTUBE_IMAGES = "https://i.ytimg.com/vi/";
constexpr std::string_view TWITCH_CLIPS = "clips.twitch.tv/";
constexpr std::string_view TWITCH_CLIP = "twitch.tv/clip/";

// The embed's address when it is a non-blank text.
std::optional<std::string_view> urlOf(const model::Embed& embed) {
    if (!embed.url || text::isJsBlank(*embed.url)) {
        return std::nullopt;
    }
    return std::string_view(*embed.url);
}

// What follows the first `prefix` in `url`, up to the next "?", "&", "/" or the end; nullopt
// when the prefix is missing or the id is blank.
std::optional<std::string> idAfter(std::string_view url, std::string_view prefix) {
    auto at = url.find(prefix);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(at + prefix.size());
    std::string_view id = rest.substr(0, rest.find_first_of("?&/"));
    if (text::isJsBlank(id)) {
        return std::nullopt;
    }
    return std::string(id);
}

bool isVideoIdCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Eleven id characters at the start of `text`.
std::optional<std::string> videoIdAt(std::string_view text) {
    // Only the first eleven characters are taken, and longer runs still match, so "abcdefghijkl"
    // gives "abcdefghijk".
    if (text.size() < 11 || !std::all_of(text.begin(), text.begin() + 11, isVideoIdCharacter)) {
        return std::nullopt;
    }
    return std::string(text.substr(0, 11));
}

// The first "youtube.com/watch?" whose query has "v=" + an id, first or after a "&".
std::optional<std::string> watchVideoId(std::string_view url) {
    const std::string watch = std::string(YOUTUBE_DOMAIN) + "/watch?";
    // Every later occurrence is tried too. Within one query, "v=" may come first or after any "&",
    // as in "watch?feature=x&v=abcdefghijk".
    for (auto at = url.find(watch); at != std::string_view::npos; at = url.find(watch, at + 1)) {
        std::string_view query = url.substr(at + watch.size());
        if (query.starts_with("v=")) {
            if (auto id = videoIdAt(query.substr(2))) {
                return id;
            }
        }
        for (auto amp = query.find("&v="); amp != std::string_view::npos; amp = query.find("&v=", amp + 1)) {
            if (auto id = videoIdAt(query.substr(amp + 3))) {
                return id;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> videoIdAfter(std::string_view url, std::string_view prefix) {
    // Every occurrence of the prefix is tried, so a first one that is not followed by eleven id
    // characters does not hide a later one.
    for (auto at = url.find(prefix); at != std::string_view::npos; at = url.find(prefix, at + 1)) {
        if (auto id = videoIdAt(url.substr(at + prefix.size()))) {
            return id;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SpotifyTrack> getSpotifyTrack(const model::Embed& embed) {
    auto url = urlOf(embed);
    if (!url || getEmbedKind(embed) != EmbedKind::Link) {
        return std::nullopt;
    }
    auto id = idAfter(*url, SPOTIFY_TRACK);
    if (!id) {
        return std::nullopt;
    }
    return SpotifyTrack{*id, std::string(SPOTIFY_PLAYER) + *id};
}

std::optional<YouTubeVideo> getYouTubeVideo(const model::Embed& embed) {
    auto url = urlOf(embed);
    if (!url || getEmbedKind(embed) != EmbedKind::Video) {
        return std::nullopt;
    }
    const std::string domain(YOUTUBE_DOMAIN);
    std::optional<std::string> id = watchVideoId(*url);
    // The watch form is tried first, then the prefixes in list order, and the check at the top of
    // the loop stops at the first id found.
    for (const std::string& prefix :
         {std::string(YOUTUBE_SHORT_LINK), domain + "/embed/", domain + "/shorts/", domain + "/live/"}) {
        if (id) {
            break;
        }
        id = videoIdAfter(*url, prefix);
    }
    if (!id) {
        return std::nullopt;
    }
    return YouTubeVideo{*id, std::string(YOUTUBE_WATCH) + *id,
                        std::string(YOUTUBE_IMAGES) + *id + "/hqdefault.jpg"};
}

std::optional<TwitchClip> getTwitchClip(const model::Embed& embed) {
    auto url = urlOf(embed);
    if (!url || getEmbedKind(embed) != EmbedKind::Video) {
        return std::nullopt;
    }
    auto id = idAfter(*url, TWITCH_CLIPS);
    // The clips host is tried before the twitch.tv/clip/ form. Both go through idAfter, so the id
    // ends at "?", "&" or "/".
    if (!id) {
        id = idAfter(*url, TWITCH_CLIP);
    }
    if (!id) {
        return std::nullopt;
    }
    return TwitchClip{*id};
}

}  // namespace sw::render
