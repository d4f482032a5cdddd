/*
 * Checks how the fake server rewrites and serves attachment addresses for a small world. Each
 * fetch of a message returns a newly signed url carrying ex, is and hm parameters. The file route
 * answers 200 for a valid signature and 404 with a fixed text otherwise. attachmentWorld supplies
 * the world text, stringAt digs values out of responses, and Served runs the world on a server
 * whose origin replaces the {origin} markers. A second test loads the world with signing off and
 * then turns it on through the running server.
 */
#include <gtest/gtest.h>

#include "FakeDiscordClient.h"

namespace json = boost::json;
using sw::fake::World;
using sw::fake::testing::Served;

namespace {

// Message 500 has an attachment and a CDN embed image; message 501's addresses have expired.
std::string attachmentWorld(const std::string& extra = "") {
    // extra is pasted right before the closing brace, so a caller passes members that begin with a
    // comma, for example `, "signed_attachments": false`; the empty default leaves the world as
    // written.
    return R"({"tokens": [{"token": "user-token", "user_id": "100"}],
      "users": [{"id": "100", "username": "alice"}],
      "direct_channels": [{"id": "400", "type": 1, "recipients": []}],
      "messages": {"400": [
        {"id": "500", "author": "100",
         "attachments": [{"id": "9", "filename": "cat.png", "url": "{origin}/attachments/400/9/cat.png",
                          "proxy_url": "{origin}/attachments/400/9/cat.png"}],
         "embeds": [{"type": "image", "thumbnail": {"url": "{origin}/attachments/400/8/dog.png"}},
                    {"type": "link", "thumbnail": {"url": "https://example.com/x.png"}}]},
        {"id": "501", "author": "100", "attachments_expired": true,
         "attachments": [{"id": "7", "filename": "old.png", "url": "{origin}/attachments/400/7/old.png"}]},
        {"id": "502", "author": "100",
         "attachments": [{"id": "6", "filename": "a.png", "url": "{origin}/attachments/400/6/a.png?ex=1&is=2&hm=3&size=64"}]}]},
      "placeholder_media": true)" +
           extra + "}";
}

// Walks a path of keys through nested JSON, parsing a key as an index whenever the current value
// is an array; {"attachments", "0", "url"} reads the first attachment's url. A missing key or a
// non-string end throws, which fails the test.
std::string stringAt(const json::value& value, std::initializer_list<json::string_view> path) {
    const json::value* at = &value;
    for (const auto key : path) {
        at = at->is_array() ? &at->as_array().at(std::stoul(std::string(key))) : &at->at(key);
    }
    return std::string(at->as_string());
}

}  // namespace

TEST(SignedAttachments, AreSignedAnewOnEveryFetchAndServedUntilTheyExpire) {
    Served served(World::fromJson(attachmentWorld()));
    const auto origin = served.server().origin();
    // The same message is fetched twice so the two urls can be compared: signing happens per
    // fetch, so they must differ.
    const auto first = served.api("/channels/400/messages/500");
    const auto second = served.api("/channels/400/messages/500");
    const auto url = stringAt(first, {"attachments", "0", "url"});
    EXPECT_NE(url, stringAt(second, {"attachments", "0", "url"}));
    // url and proxy_url were equal in the world but are expected to come back different, each
    // signed on its own.
    EXPECT_NE(url, stringAt(first, {"attachments", "0", "proxy_url"}));
    ASSERT_EQ(url.rfind(origin + "/attachments/400/9/cat.png?ex=", 0), 0u) << url;
    // The address must start with the file path followed by ?ex= and end with a trailing &, with
    // is and hm somewhere between.
    EXPECT_TRUE(url.ends_with("&")) << url;
    EXPECT_NE(url.find("&is="), std::string::npos);
    EXPECT_NE(url.find("&hm="), std::string::npos);
    // The link embed's thumbnail lies outside the origin, so it is expected back unchanged.
    EXPECT_EQ(stringAt(first, {"embeds", "1", "thumbnail", "url"}), "https://example.com/x.png");
    const auto expired = served.api("/channels/400/messages/501");
    // A signature the world wrote is replaced; the other parameters stay.
    const auto written = served.api("/channels/400/messages/502");
    // Message 502 was written with ex, is and hm already beside size=64; the expected prefix keeps
    // size first and puts the fresh signature after it.
    EXPECT_EQ(stringAt(written, {"attachments", "0", "url"})
                  .rfind(origin + "/attachments/400/6/a.png?size=64&ex=", 0),
              0u);
    // The world's attachments_expired flag must not appear in what the API returns.
    EXPECT_FALSE(expired.as_object().contains("attachments_expired"));

    auto tampered = url;
    // Flips the first character of the hm value between a and b, so the signature differs in
    // exactly one place.
    tampered[tampered.find("&hm=") + 4] = tampered[tampered.find("&hm=") + 4] == 'a' ? 'b' : 'a';
    // Both fresh signatures and the signed image embed pass; an unsigned address, a tampered
    // signature, a signature moved onto another file and the expired message's address fail; the
    // avatar path is served without any signature.
    const struct {
        std::string address;
        int status;
    } cases[] = {{url, 200},
                 {stringAt(second, {"attachments", "0", "url"}), 200},
                 {stringAt(first, {"embeds", "0", "thumbnail", "url"}), 200},
                 {origin + "/attachments/400/9/cat.png", 404},
                 {tampered, 404},
                 {origin + "/attachments/400/8/dog.png" + url.substr(url.find('?')), 404},
                 {stringAt(expired, {"attachments", "0", "url"}), 404},
                 {stringAt(written, {"attachments", "0", "url"}), 200},
                 {origin + "/avatars/100/a.png", 200}};
    for (const auto& c : cases) {
        // Strips the origin to get the path the client requests.
        const auto file = served.get(c.address.substr(origin.size()), "");
        ASSERT_TRUE(file) << c.address;
        EXPECT_EQ(file->status, c.status) << c.address;
        // Every refused address gets the same body, whichever way it failed.
        if (c.status == 404) {
            EXPECT_EQ(file->body, "This content is no longer available.");
        }
    }
}

// With signing off the expired message's address comes back exactly as written and its file is
// served; turning signing on afterwards makes that same plain address a 404.
TEST(SignedAttachments, CanBeTurnedOffForWorldsThatNeedPlainAddresses) {
    Served served(World::fromJson(attachmentWorld(R"(, "signed_attachments": false)")));
    const auto origin = served.server().origin();
    const auto message = served.api("/channels/400/messages/501");
    EXPECT_EQ(stringAt(message, {"attachments", "0", "url"}), origin + "/attachments/400/7/old.png");
    EXPECT_FALSE(message.as_object().contains("attachments_expired"));
    EXPECT_EQ(served.get("/attachments/400/7/old.png", "")->status, 200);

    // The switch acts on the running server without reloading the world.
    served.server().setSignedAttachments(true);
    EXPECT_EQ(served.get("/attachments/400/7/old.png", "")->status, 404);
}
