/*
 * Builds the static search index in memory and on disk: add numbers each message that has words,
 * appends it to a pending document file that is flushed every SEARCH_DOCUMENTS_PER_FILE messages,
 * and records each word's message numbers. finish flushes the rest, spreads the words over a
 * power-of-two count of shard files by hash, and writes site.js describing it all. Every file
 * written adds to the byte total finish answers.
 */
#include "engine/archive/site/SearchIndexWriter.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <map>

#include "engine/archive/site/SiteFolder.h"
#include "engine/archive/site/SiteWords.h"

namespace sw::archive {

namespace {

// About this many bytes of words per shard file; the count of shards is the power of two nearest
// above the index's size over it, at most MAX_SHARDS.
constexpr std::uint64_t SHARD_BYTES = 48 * 1024;
constexpr std::uint32_t MAX_SHARDS = 4096;

// Most significant digit first; 0 gives "0" and 37 gives "11".
std::string base36(std::uint32_t value) {
    constexpr std::string_view DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.insert(text.begin(), DIGITS[value % 36]);
        value /= 36;
    } while (value != 0);
    return text;
}

// Writes each number as its distance from the one before, so the list must ascend: [3, 40, 41]
// becomes "3,11,1".
std::string postingText(const std::vector<std::uint32_t>& documents) {
    std::string text;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (i != 0) {
            text += ',';
        }
        text += base36(documents[i] - previous);
        previous = documents[i];
    }
    return text;
}

}  // namespace

// The mask equals the remainder only when shards is a power of two.
std::uint32_t searchShardOf(std::string_view word, std::uint32_t shards) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash & (shards - 1);
}

SearchIndexWriter::SearchIndexWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

void SearchIndexWriter::add(const SearchDocument& document) {
    std::vector<std::string> words = siteWords(document.text);
    if (words.empty()) {
        return;
    }
    // Numbers go only to messages with words, so they stay dense and number / 1000 and number %
    // 1000 give the d file and the row within it.
    const std::uint32_t number = documents_++;
    for (std::string& word : words) {
        std::vector<std::uint32_t>& list = postings_[std::move(word)];
        // A word repeated in one message is listed once, since its list already ends with this
        // number.
        if (list.empty() || list.back() != number) {
            list.push_back(number);
        }
    }
    boost::json::array row{document.channel, document.page,   document.messageId,
                           document.timeMs,  document.author, document.text};
    pendingDocuments_ += pendingDocuments_.empty() ? "" : ",\n";
    pendingDocuments_ += boost::json::serialize(row);
    // Every 1000th numbered message closes a file: documents_ 1000 flushes messages 0 to 999 as
    // d0.js.
    if (documents_ % SEARCH_DOCUMENTS_PER_FILE == 0) {
        flushDocuments();
    }
}

void SearchIndexWriter::flushDocuments() {
    if (pendingDocuments_.empty()) {
        return;
    }
    // The pending rows all belong to the file of the last number; documents_ 2350 gives file 2.
    const std::uint32_t file = (documents_ - 1) / SEARCH_DOCUMENTS_PER_FILE;
    const std::string content =
        "swSearch.docs(" + std::to_string(file) + ", [\n" + pendingDocuments_ + "\n]);\n";
    writeSiteFile(folder_ / ("d" + std::to_string(file) + ".js"), content);
    bytes_ += content.size();
    pendingDocuments_.clear();
}

std::uint64_t SearchIndexWriter::finish(const std::vector<SearchChannel>& channels,
                                        const boost::json::object& labels, const std::string& locale) {
    flushDocuments();

    std::uint64_t wordBytes = 0;
    for (const auto& [word, documents] : postings_) {
        // A rough size of the word's shard entry: the word, four bytes of overhead and about three
        // bytes per number.
        wordBytes += word.size() + 4 + documents.size() * 3;
    }
    std::uint32_t shards = 1;
    // Example: 100,000 estimated bytes: 1 × 49,152 and 2 × 49,152 fall short, 4 × 49,152 does not,
    // so 4 shards.
    while (shards < MAX_SHARDS && shards * SHARD_BYTES < wordBytes) {
        shards *= 2;
    }
    // Sorted words make each shard's file the same from one build to the next.
    std::vector<std::map<std::string_view, const std::vector<std::uint32_t>*>> byShard(shards);
    for (const auto& [word, documents] : postings_) {
        byShard[searchShardOf(word, shards)].emplace(word, &documents);
    }
    for (std::uint32_t shard = 0; shard < shards; ++shard) {
        boost::json::object words;
        for (const auto& [word, documents] : byShard[shard]) {
            words[word] = postingText(*documents);
        }
        const std::string content =
            "swSearch.words(" + std::to_string(shard) + ", " + boost::json::serialize(words) + ");\n";
        writeSiteFile(folder_ / ("w" + std::to_string(shard) + ".js"), content);
        bytes_ += content.size();
    }

    boost::json::array channelList;
    for (const SearchChannel& channel : channels) {
        boost::json::array pages;
        for (const std::string& page : channel.pages) {
            pages.emplace_back(page);
        }
        channelList.push_back(boost::json::array{channel.guild, channel.name, std::move(pages)});
    }
    const boost::json::object site{{"locale", locale},
                                   {"shards", shards},
                                   {"perFile", SEARCH_DOCUMENTS_PER_FILE},
                                   {"documents", documents_},
                                   {"channels", std::move(channelList)},
                                   {"labels", labels}};
    const std::string content = "swSearch.site(" + boost::json::serialize(site) + ");\n";
    writeSiteFile(folder_ / "site.js", content);
    bytes_ += content.size();
    return bytes_;
}

}  // namespace sw::archive
