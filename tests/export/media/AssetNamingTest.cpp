/*
 * Checks how remote media addresses become local file names and paths, and how the downloader and
 * document resolvers use them. normalizeAssetUrl drops the signing parameters of the service's own
 * addresses. That lets getAssetFileName join the decoded stem, the first 16 hex digits of the
 * SHA-256 of the normalized address, and the extension, so a re-signed link keeps its name.
 * AssetDownloader maps addresses to those files through injected fileExists and download
 * callbacks. makeDocumentAssetResolver rewrites the stored paths for a document, and
 * localizeMessageAssets sends only the service's own embed addresses to the context's resolver.
 */
#include <gtest/gtest.h>

#include "engine/export/media/AssetAddress.h"
#include "engine/export/media/AssetDownloader.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/export/media/DocumentAssetResolver.h"

namespace sw::exporter {
namespace {

// A default-constructed Endpoints supplies the hosts the normalizer treats as the service's own,
// here cdn.discordapp.com and media.discordapp.net.
const discord::Endpoints ENDPOINTS;

TEST(AssetNames, SignedAddressesOfOneFileShareAName) {
    const std::string a =
        "https://cdn.discordapp.com/attachments/1/2/report%20final.pdf?ex=65&is=64&hm=ab&size=2";
    const std::string b =
        "https://cdn.discordapp.com/attachments/1/2/report%20final.pdf?ex=99&is=98&hm=cd&size=2";
    // The ex, is and hm parameters are removed while size is kept. Other hosts and text that is
    // not a URL come back unchanged.
    EXPECT_EQ(normalizeAssetUrl(a, ENDPOINTS),
              "https://cdn.discordapp.com/attachments/1/2/report%20final.pdfsize=2");
    EXPECT_EQ(normalizeAssetUrl("https://media.discordapp.net/x.png?ex=1", ENDPOINTS),
              "https://media.discordapp.net/x.png");
    EXPECT_EQ(normalizeAssetUrl("https://example.com/x.png?ex=1", ENDPOINTS),
              "https://example.com/x.png?ex=1");
    EXPECT_EQ(normalizeAssetUrl("not a url", ENDPOINTS), "not a url");

    // a and b differ only in signing parameters, so both normalize alike and get one name. "%20"
    // is decoded in the stem.
    const std::string name = getAssetFileName(a, ENDPOINTS);
    EXPECT_EQ(name, getAssetFileName(b, ENDPOINTS));
    const std::string hash = sha256Hex(normalizeAssetUrl(a, ENDPOINTS)).substr(0, 16);
    EXPECT_EQ(name, "report final-" + hash + ".pdf");
}

TEST(AssetNames, StemsExtensionsAndBareHashes) {
    // Repeats the naming hash so the expected names can be built from the address.
    const auto hashOf = [](const std::string& url) {
        return sha256Hex(normalizeAssetUrl(url, ENDPOINTS)).substr(0, 16);
    };
    // Without a dot the name is stem and hash with no extension, and a trailing slash leaves only
    // the hash. The 42-letter extension is not split off: the name keeps "x." and 40 letters
    // before the hash. A leading dot counts as part of the stem.
    const std::string noDot = "https://cdn.discordapp.com/a/file";
    EXPECT_EQ(getAssetFileName(noDot, ENDPOINTS), "file-" + hashOf(noDot));
    const std::string trailing = "https://cdn.discordapp.com/a/";
    EXPECT_EQ(getAssetFileName(trailing, ENDPOINTS), hashOf(trailing));
    const std::string longExtension = "https://cdn.discordapp.com/a/x." + std::string(42, 'e');
    EXPECT_EQ(getAssetFileName(longExtension, ENDPOINTS),
              "x." + std::string(40, 'e') + "-" + hashOf(longExtension));
    const std::string dotFile = "https://cdn.discordapp.com/a/.hidden";
    EXPECT_EQ(getAssetFileName(dotFile, ENDPOINTS), ".hidden-" + hashOf(dotFile));
    // Compares the digest of "abc" with a fixed value, showing sha256Hex gives the whole digest as
    // lowercase hex.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(AssetNames, FilePathsAsAddresses) {
    EXPECT_EQ(encodeFilePath("general.html_Files\\Café 1.png", Platform::Win32),
              "general.html_Files/Caf%C3%A9%201.png");
    EXPECT_EQ(encodeFilePath("C:\\x y\\a.png", Platform::Win32), "file:///C:/x%20y/a.png");
    EXPECT_EQ(encodeFilePath("/srv/media/a#b.png", Platform::Linux), "file:///srv/media/a%23b.png");
}

TEST(AssetDownloads, ReuseRememberAndFallBack) {
    std::vector<std::string> downloads;
    // Named from the raw address, which normalization leaves unchanged, so it matches the name the
    // downloader computes.
    std::vector<std::string> present = {
        "media/present-" + sha256Hex("https://cdn.discordapp.com/present.png").substr(0, 16) + ".png"};
    AssetDownloader::Options options;
    // The doubled slash collapses: the expected paths show a single "media/" prefix.
    options.dir = "media//";
    options.reuse = true;
    options.fileExists = [&](const std::string& path) {
        return std::find(present.begin(), present.end(), path) != present.end();
    };
    // Records each requested address, reports failure for missing.png and throws for broken.png.
    options.download = [&](const std::string& url, const std::string&, std::optional<std::uint64_t>) {
        downloads.push_back(url);
        if (url.ends_with("missing.png")) {
            return false;
        }
        if (url.ends_with("broken.png")) {
            throw std::runtime_error("disk full");
        }
        return true;
    };
    auto downloader = std::make_shared<AssetDownloader>(options);
    // With reuse on, an existing file is returned with no request, and a new file is fetched once
    // and then remembered. A failure or an exception yields the original address and is not
    // remembered, so the second missing.png call asks again.
    EXPECT_EQ(downloader->resolve("https://cdn.discordapp.com/present.png"), present[0]);
    const std::string fresh = downloader->resolve("https://cdn.discordapp.com/new.png");
    EXPECT_TRUE(fresh.starts_with("media/new-")) << fresh;
    EXPECT_EQ(downloader->resolve("https://cdn.discordapp.com/new.png"), fresh);
    EXPECT_EQ(downloader->resolve("https://cdn.discordapp.com/missing.png"),
              "https://cdn.discordapp.com/missing.png");
    EXPECT_EQ(downloader->resolve("https://cdn.discordapp.com/missing.png"),
              "https://cdn.discordapp.com/missing.png");
    EXPECT_EQ(downloader->resolve("https://cdn.discordapp.com/broken.png"),
              "https://cdn.discordapp.com/broken.png");
    // Known and reused files cost no request; failures are asked for again.
    EXPECT_EQ(downloads,
              (std::vector<std::string>{
                  "https://cdn.discordapp.com/new.png", "https://cdn.discordapp.com/missing.png",
                  "https://cdn.discordapp.com/missing.png", "https://cdn.discordapp.com/broken.png"}));

    // For the resolver built on "media", a stored path loses its six-character "media/" prefix.
    // For the one built on "/elsewhere", the stored path stays as it is, and a failed download
    // still yields the address.
    const AssetResolver html = makeDocumentAssetResolver(downloader, "media", true, Platform::Linux);
    const AssetResolver text = makeDocumentAssetResolver(downloader, "/elsewhere", false, Platform::Linux);
    EXPECT_EQ(html("https://cdn.discordapp.com/present.png", std::nullopt),
              present[0].substr(6));  // beside the document
    EXPECT_EQ(text("https://cdn.discordapp.com/present.png", std::nullopt),
              present[0]);  // outside: the path as stored
    EXPECT_EQ(text("https://cdn.discordapp.com/missing.png", std::nullopt),
              "https://cdn.discordapp.com/missing.png");
    // A blank setting gives the document path plus "_Files/", while any other value is trimmed and
    // used as given.
    EXPECT_EQ(resolveAssetsDirPath("  ", "out/general.html", '/'), "out/general.html_Files/");
    EXPECT_EQ(resolveAssetsDirPath(" /media ", "out/general.html", '/'), "/media");
}

// Embeds name addresses on any site; only Discord's copies of them are fetched.
TEST(AssetSweep, EmbedsFetchDiscordsCopiesOnly) {
    // Mixes hosts. The author icon is on another site with a media-host proxy, and the footer has
    // only a private address. The image is on the CDN with a proxy, and the thumbnail's host
    // merely begins with the CDN's name. The expected list shows hosts match whole, not by prefix.
    model::Embed embed;
    embed.author = model::EmbedAuthor{};
    embed.author->icon_url = "https://example.com/author.png";
    embed.author->proxy_icon_url = "https://media.discordapp.net/external/a/author.png";
    embed.footer = model::EmbedFooter{};
    embed.footer->icon_url = "http://192.168.1.1/footer.png";
    embed.image = model::EmbedMedia{};
    embed.image->url = "https://cdn.discordapp.com/attachments/1/2/cat.png";
    embed.image->proxy_url = "https://media.discordapp.net/attachments/1/2/cat.png";
    embed.thumbnail = model::EmbedMedia{};
    embed.thumbnail->url = "https://cdn.discordapp.com.example.com/t.png";
    embed.thumbnail->proxy_url = "https://media.discordapp.net/external/b/t.png";
    model::Message message;
    message.embeds.push_back(embed);
    std::vector<std::string> fetched;
    ExportContext context;
    // Records each address it is given and returns "local"; the list is sorted before comparing,
    // so the order of visits is not checked.
    context.resolveAssetUrl = [&](const std::string& url, std::optional<std::uint64_t>) {
        fetched.push_back(url);
        return "local";
    };
    localizeMessageAssets(message, context);
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"https://cdn.discordapp.com/attachments/1/2/cat.png",
                                                 "https://media.discordapp.net/attachments/1/2/cat.png",
                                                 "https://media.discordapp.net/external/a/author.png",
                                                 "https://media.discordapp.net/external/b/t.png"}));
}

}  // namespace
}  // namespace sw::exporter
