#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace sw::archive {

// One message as the site's search shows it.
struct SearchDocument {
    std::uint32_t channel = 0;  // its place in the site's list of channels
    std::uint32_t page = 0;     // the part of the channel's document that holds it
    std::string messageId;      // the document's anchor is "chatlog__message-container-" + id
    std::int64_t timeMs = 0;
    std::string author;
    std::string text;  // what its words come from, and what a hit shows a snippet of
};

// A channel as the search names it, with the addresses of its document's parts from the site's root.
struct SearchChannel {
    std::string guild;
    std::string name;
    std::vector<std::string> pages;
};

// How many messages one file of search documents holds.
inline constexpr std::uint32_t SEARCH_DOCUMENTS_PER_FILE = 1000;

// Writes the site's search index into a folder, as scripts that pages load with <script> tags
// (pages opened from disk cannot fetch): each file calls one registration function of search.js.
//   site.js          swSearch.site({locale, shards, perFile, documents, channels, labels})
//   w<shard>.js      swSearch.words(shard, {word: "ascending message numbers"}) — the numbers in
//                    base 36, each after the first as its distance from the one before
//   d<file>.js       swSearch.docs(file, [[channel, page, id, time, author, text], …])
// A word belongs to shard fnv1a32(its UTF-8 bytes) mod the shard count, a power of two chosen so
// that shards stay small; a search loads only the shards of its words and the files of the hits
// it shows. Failures raise files::FileWriteError.
class SearchIndexWriter {
  public:
    explicit SearchIndexWriter(std::filesystem::path folder);

    // Messages come oldest first; each gets the next number. One without any word is left out:
    // no search could find it.
    void add(const SearchDocument& document);

    // Writes the words and site.js; answers the bytes of every file written.
    std::uint64_t finish(const std::vector<SearchChannel>& channels, const boost::json::object& labels,
                         const std::string& locale);

  private:
    void flushDocuments();

    std::filesystem::path folder_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> postings_;
    std::uint32_t documents_ = 0;
    std::string pendingDocuments_;
    std::uint64_t bytes_ = 0;
};

// The shard a word belongs to among `shards` (a power of two): FNV-1a of its UTF-8 bytes.
std::uint32_t searchShardOf(std::string_view word, std::uint32_t shards);

}  // namespace sw::archive
