#pragma once

#include <optional>
#include <string>

#include "engine/model/Embed.h"

namespace sw::render {

struct SpotifyTrack {
    std::string trackId;
    std::string embedUrl;  // the web player for the track
};

struct YouTubeVideo {
    std::string videoId;
    std::string watchUrl;
    std::string thumbnailUrl;
};

struct TwitchClip {
    std::string clipId;
};

// Link embeds of a Spotify track ("open.spotify.com/track/ID").
std::optional<SpotifyTrack> getSpotifyTrack(const model::Embed& embed);

// Video embeds of a YouTube video: watch?v=, youtu.be/, /embed/, /shorts/ or /live/ addresses.
std::optional<YouTubeVideo> getYouTubeVideo(const model::Embed& embed);

// Video embeds of a Twitch clip ("clips.twitch.tv/ID" or "twitch.tv/clip/ID").
std::optional<TwitchClip> getTwitchClip(const model::Embed& embed);

}  // namespace sw::render
