#include "engine/archive/search/ArchiveSearch.h"

#include <boost/json.hpp>

#include "engine/archive/ArchivedAuthorName.h"
#include "engine/archive/database/Statement.h"
#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/model/Parse.h"
#include "engine/text/Utf8.h"

namespace sw::archive {

namespace {

// The full-text index finds any text of at least three characters inside the columns that the
// filter's words look at; shorter texts are left to the filter alone.
constexpr std::size_t INDEXED_LENGTH = 3;

// The rows a search reads, newest first. The first is driven by the full-text index (?1), the
// second reads every message in the bounds. The channel and guild lists are JSON arrays read by
// json_each, so that every value stays a bound parameter.
constexpr std::string_view FROM_INDEX = R"sql(
SELECT m.json, m.channel_id, c.name, c.guild_id, g.name, mb.nick
FROM message_search s
JOIN messages m ON m.id = s.rowid
LEFT JOIN channels c ON c.id = m.channel_id
LEFT JOIN guilds g ON g.id = c.guild_id
LEFT JOIN members mb ON mb.guild_id = c.guild_id AND mb.user_id = m.author_id
WHERE message_search MATCH ?1
  AND (?2 IS NULL OR m.id > ?2) AND (?3 IS NULL OR m.id < ?3)
  AND (?4 IS NULL OR m.channel_id IN (SELECT value FROM json_each(?4))
       OR c.parent_id IN (SELECT value FROM json_each(?4)))
  AND (?5 IS NULL OR c.guild_id IN (SELECT value FROM json_each(?5)))
ORDER BY s.rowid DESC
)sql";

constexpr std::string_view FROM_MESSAGES = R"sql(
SELECT m.json, m.channel_id, c.name, c.guild_id, g.name, mb.nick
FROM messages m
LEFT JOIN channels c ON c.id = m.channel_id
LEFT JOIN guilds g ON g.id = c.guild_id
LEFT JOIN members mb ON mb.guild_id = c.guild_id AND mb.user_id = m.author_id
WHERE (?2 IS NULL OR m.id > ?2) AND (?3 IS NULL OR m.id < ?3)
  AND (?4 IS NULL OR m.channel_id IN (SELECT value FROM json_each(?4))
       OR c.parent_id IN (SELECT value FROM json_each(?4)))
  AND (?5 IS NULL OR c.guild_id IN (SELECT value FROM json_each(?5)))
ORDER BY m.id DESC
)sql";

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = text::nextUtf8Character(text, at)) {
        ++count;
    }
    return count;
}

// A full-text query that holds every indexed word as one phrase in the filter's columns. A phrase
// is quoted with its own quotes doubled, so no text of the query is read as the index's syntax.
std::optional<std::string> indexQuery(const std::vector<std::string>& words) {
    std::string query;
    for (const std::string& word : words) {
        if (characterCount(word) < INDEXED_LENGTH) {
            continue;
        }
        std::string phrase = "\"";
        for (const char c : word) {
            phrase += c;
            if (c == '"') {
                phrase += '"';
            }
        }
        phrase += '"';
        query += (query.empty() ? "" : " AND ") + std::string("{content embeds poll} : ") + phrase;
    }
    return query.empty() ? std::nullopt : std::optional(query);
}

std::optional<std::string> idList(const std::vector<std::string>& ids) {
    if (ids.empty()) {
        return std::nullopt;
    }
    boost::json::array list;
    for (const std::string& id : ids) {
        list.emplace_back(id);
    }
    return boost::json::serialize(list);
}

std::optional<std::int64_t> key(const std::optional<std::uint64_t>& id) {
    return id ? std::optional(static_cast<std::int64_t>(*id)) : std::nullopt;
}

}  // namespace

SearchResult searchArchive(Database& archive, const SearchRequest& request) {
    SearchResult result;
    exporter::MessageFilterResult filter = exporter::parseMessageFilter(request.query);
    if (filter.error) {
        result.error = filter.error;
        return result;
    }
    if (filter.filter) {
        filter.filter->requiredTexts(result.words);
    }
    const std::optional<std::string> match = indexQuery(result.words);
    Statement rows(archive, match ? FROM_INDEX : FROM_MESSAGES);
    rows.bind(1, match)
        .bind(2, key(request.afterId))
        .bind(3, key(request.beforeId))
        .bind(4, idList(request.channelIds))
        .bind(5, idList(request.guildIds));
    while (result.hits.size() < request.limit && rows.step()) {
        const std::string json = rows.text(0);
        boost::system::error_code error;
        const boost::json::value value = boost::json::parse(json, error);
        std::optional<model::Message> message = error ? std::nullopt : model::parseMessage(value);
        if (!message) {
            continue;  // not written by this program: nothing a filter could keep
        }
        if (filter.filter && !filter.filter->isMatch(exporter::toFilterableMessage(*message))) {
            continue;
        }
        message->json = json;
        SearchHit& hit = result.hits.emplace_back();
        hit.authorName = archivedAuthorName(*message, rows.optionalText(5));
        hit.message = std::move(*message);
        hit.channelId = rows.text(1);
        hit.channelName = rows.text(2);
        hit.guildId = rows.text(3);
        hit.guildName = rows.text(4);
    }
    return result;
}

}  // namespace sw::archive
