#pragma once

#include <string>

namespace sw::discord {

// Where Discord lives. Every host the engine talks to or writes into a document comes from
// here, so tests and fake-discord can point all of them at one loopback origin.
struct Endpoints {
    std::string apiBase = "https://discord.com/api/v10";  // REST API, version prefix included
    std::string cdn = "https://cdn.discordapp.com";
    std::string mediaProxy = "https://media.discordapp.net";
    std::string invite = "https://discord.gg";
    std::string web = "https://discord.com";  // message links, channel links
    // Where the public files of exported pages (the gg sans fonts, Twemoji images) are fetched
    // from when they are stored with the media: "" for their own hosts, else an origin that
    // serves the same paths. Documents keep the public addresses either way.
    std::string pageAssetMirror;

    // Every host on one origin such as "http://127.0.0.1:8123" (fake-discord serves them all).
    static Endpoints forOrigin(const std::string& origin) { return forOrigins(origin, origin); }
    // Every host on one origin but the media host, which has its own (fake-discord serves it apart,
    // as Discord does).
    static Endpoints forOrigins(const std::string& origin, const std::string& mediaOrigin) {
        return Endpoints{origin + "/api/v10", origin, mediaOrigin, origin, origin, origin};
    }
};

}  // namespace sw::discord
