/*
 * Defines the message markup grammar: one matcher per construct, each turning its match into a
 * node, plus two aggregates over them. The full aggregate lists every construct and parses most
 * nested content. The minimal one holds only the mention, custom emoji and timestamp matchers. An
 * aggregate prefers the earliest match and then the first-listed member, so list order decides
 * between constructs at the same start, as with "***" before "**" before "*". The grammar is built
 * once on first use, and many transforms capture `this` to parse child segments one level deeper.
 */
#include "engine/render/markdown/NodeMatchers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/markdown/StandardEmojiMatcher.h"
#include "engine/render/markdown/TimestampFormat.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {

namespace {

// The patterns keep the meaning they have in the Discord client's JavaScript: `\s` is Unicode
// white space, `.` stops at every line terminator, and a multi-line `^` holds after any line
// terminator. PCRE2 without UCP already keeps `\w` and `\d` ASCII.
#define JS_SPACE SW_JS_WHITESPACE_CLASS
// Character-class fragments spliced into patterns through string-literal concatenation.
#define S "[" JS_SPACE "]"
#define NOT_S "[^" JS_SPACE "]"
#define DOT "[^\\n\\r\\x{2028}\\x{2029}]"
// Zero-width: a negated look-behind also succeeds where no character precedes, so it holds at the
// text start and after any line terminator.
#define LINE_START "(?<![^\\n\\r\\x{2028}\\x{2029}])"
#define URL "https?://" NOT_S "*[^.,:;\"'" JS_SPACE "]"

// With it `.` crosses line breaks, so a formatting pair may span lines.
constexpr std::uint32_t DOT_ALL = JsPattern::DOT_ALL;
// Formatting pairs: an opening mark, the shortest run of anything, a closing mark whose
// conditions depend only on where it stands. A later start can only find the same closing mark
// or a later one, so once a start finds none, or one past the segment, no later start can do
// better: (*COMMIT) ends the search there and the matcher stops retrying. Neither changes which
// match is found.
constexpr std::uint32_t FORMATTING = DOT_ALL | RegexMatcher::FIRST_CLOSER_DECIDES;
constexpr std::uint32_t PLAIN = JsPattern::NONE;
// Patterns that begin with LINE_START.
constexpr std::uint32_t AT_LINE_START = JsPattern::LINE_STARTS;

Node text(std::string_view value) {
    return TextNode{std::string(value)};
}

// Instant of `<t:S>` seconds, or none when out of the representable date range.
std::optional<std::int64_t> timestampInstant(std::string_view seconds) {
    // The sign is split off and leading zeros are dropped before the digit count, so "-0005"
    // counts as one digit and gives -5000. With all zeros no digits remain; from_chars then fails
    // and value stays 0.
    bool negative = !seconds.empty() && seconds.front() == '-';
    std::string_view digits = seconds.substr(negative ? 1 : 0);
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    // 8.64e15 ms is 8.64e12 s: anything with more than 13 digits is out of range.
    if (digits.size() > 13) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // At most 13 digits times 1000 stays far inside int64, so the check below sees the true
    // product.
    std::int64_t ms = value * 1000;
    if (ms > MAX_DATE_MS) {
        return std::nullopt;
    }
    return negative ? -ms : ms;
}

// An out-of-range time or an unknown style letter leaves the node's instant empty. The letters t,
// T, d, D, f and F become the format. r, R or no style are accepted with no format set.
Node timestampNode(std::string_view seconds, std::string_view style) {
    TimestampNode node;
    std::optional<std::int64_t> instant = timestampInstant(seconds);
    if (!instant) {
        return node;
    }
    if (!style.empty()) {
        char letter = style.front();
        if (std::string_view("tTdDfF").find(letter) != std::string_view::npos) {
            node.format = letter;
        } else if (letter != 'r' && letter != 'R') {
            return node;
        }
    }
    node.instant = instant;
    return node;
}

// Counts only spaces and tabs, the same blanks the list marker patterns allow.
std::size_t leadingBlanks(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) {
        ++n;
    }
    return n;
}

// The aggregates point at the member matchers and the transforms capture `this`, so the object
// must stay where it is built; it is built only inside grammar().
class Grammar {
  public:
    Grammar();

    // Parses the whole capture group `group` of a match with `matcher`.
    NodeList children(const ParseContext& context, const Segment& matched, const PatternMatch& match,
                      int group, const Matcher& matcher) const {
        return parseSegment(context, childSegment(matched, match, group), matcher);
    }
    Node formatting(FormattingKind kind, const ParseContext& context, const Segment& matched,
                    const PatternMatch& match, int group, const Matcher& matcher) const {
        return FormattingNode{kind, children(context, matched, match, group, matcher)};
    }
    // Group 1 is the inner pair with its marks, such as "**x**" from "***x***". Dropping two bytes
    // at each end leaves "x", which is parsed with the full grammar inside the inner node, itself
    // inside an italic node. The group is at least five bytes long because .+? needs one
    // character, so length - 4 never wraps.
    Node nestedPair(FormattingKind inner, const ParseContext& context, const Segment& matched,
                    const PatternMatch& match) const {
        Segment pair = childSegment(matched, match, 1);
        Segment content{pair.source, pair.start + 2, pair.length - 4};
        return FormattingNode{FormattingKind::Italic,
                              {FormattingNode{inner, parseSegment(context, content, full)}}};
    }
    Node quoteLines(const ParseContext& context, const Segment& matched) const;
    Node listItems(const ParseContext& context, const Segment& matched, const PatternMatch& match,
                   const JsPattern& marker, bool numbered) const;

    // bytesOf reads each member's byte sets while the aggregates are built. Declaring every member
    // before full and minimal ensures they are already constructed.
    StringMatcher shrugTextNodeMatcher;
    RegexMatcher ignoredEmojiTextNodeMatcher;
    RegexMatcher escapedSymbolTextNodeMatcher;
    RegexMatcher escapedCharacterTextNodeMatcher;
    RegexMatcher italicBoldFormattingNodeMatcher;
    RegexMatcher italicUnderlineFormattingNodeMatcher;
    RegexMatcher boldFormattingNodeMatcher;
    RegexMatcher italicFormattingNodeMatcher;
    RegexMatcher underlineFormattingNodeMatcher;
    RegexMatcher italicAltFormattingNodeMatcher;
    RegexMatcher strikethroughFormattingNodeMatcher;
    RegexMatcher spoilerFormattingNodeMatcher;
    RegexMatcher multiLineQuoteNodeMatcher;
    RegexMatcher repeatedSingleLineQuoteNodeMatcher;
    RegexMatcher singleLineQuoteNodeMatcher;
    RegexMatcher headingNodeMatcher;
    RegexMatcher subtextNodeMatcher;
    RegexMatcher listNodeMatcher;
    RegexMatcher numberedListNodeMatcher;
    RegexMatcher multiLineCodeBlockNodeMatcher;
    RegexMatcher inlineCodeBlockNodeMatcher;
    StringMatcher everyoneMentionNodeMatcher;
    StringMatcher hereMentionNodeMatcher;
    RegexMatcher userMentionNodeMatcher;
    RegexMatcher channelMentionNodeMatcher;
    RegexMatcher roleMentionNodeMatcher;
    RegexMatcher commandMentionNodeMatcher;
    RegexMatcher maskedLinkNodeMatcher;
    RegexMatcher autoLinkNodeMatcher;
    RegexMatcher hiddenLinkNodeMatcher;
    StandardEmojiMatcher standardEmojiNodeMatcher;
    RegexMatcher customEmojiNodeMatcher;
    RegexMatcher codedStandardEmojiNodeMatcher;
    RegexMatcher timestampNodeMatcher;

    // List order is the tie-break between members that match at the same start.
    AggregateMatcher full;
    AggregateMatcher minimal;

    // Helper patterns that quoteLines and listItems run over text already matched; they are not
    // aggregate members.
    JsPattern quoteLine;
    JsPattern listMarker;
    JsPattern numberMarker;
};

Grammar::Grammar()
    : shrugTextNodeMatcher("\u00AF\\_(\u30C4)_/\u00AF",
                           [](const ParseContext&, const Segment& m) { return text(m.text()); }),
      ignoredEmojiTextNodeMatcher("([\u2667\u2640\u2642\u2695\u265E\u00A9\u00AE\u2122])", PLAIN,
                                  [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                                      // The character comes out as text. Listed before the emoji
                                      // matchers, this member wins any tie at the same start.
                                      return text(g.group(m.source, 1));
                                  }),
      // A lone surrogate pair cannot occur in well-formed UTF-8, so only the symbol form is needed.
      escapedSymbolTextNodeMatcher("\\\\(\\p{So})", PLAIN,
                                   [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                                       return text(g.group(m.source, 1));
                                   }),
      escapedCharacterTextNodeMatcher("\\\\([^a-zA-Z0-9" JS_SPACE "])", PLAIN,
                                      [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                                          // Any character after a backslash that is not a letter,
                                          // digit or white space becomes literal text, so "\*"
                                          // yields "*" and opens no formatting.
                                          return text(g.group(m.source, 1));
                                      }),
      // "***x***" is italic around bold, "___x___" italic around underline: the inner pair's marks
      // are the group's first and last two characters.
      italicBoldFormattingNodeMatcher("\\*(\\*\\*(*COMMIT).+?\\*\\*)\\*(?!\\*)", FORMATTING,
                                      [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                          // Listed before bold and italic, it takes "***x***" when
                                          // both could start at the same place.
                                          return nestedPair(FormattingKind::Bold, c, m, g);
                                      }),
      italicUnderlineFormattingNodeMatcher(
          "_(__(*COMMIT).+?__)_(?!_)", FORMATTING,
          [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
              return nestedPair(FormattingKind::Underline, c, m, g);
          }),
      boldFormattingNodeMatcher("\\*\\*(*COMMIT)(.+?)\\*\\*(?!\\*)", FORMATTING,
                                [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                    // Bold content is parsed with the full grammar, so any
                                    // construct may nest inside it.
                                    return formatting(FormattingKind::Bold, c, m, g, 1, full);
                                }),
      italicFormattingNodeMatcher("\\*(?!" S ")(*COMMIT)(.+?)(?<!" S "|\\*)\\*(?!\\*)", FORMATTING,
                                  [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                      // The opening star must be followed by non-white space. The
                                      // closing star must be preceded by a character that is
                                      // neither white space nor a star, and must not be followed
                                      // by another star. So "2 * 3 * 4" stays text.
                                      return formatting(FormattingKind::Italic, c, m, g, 1, full);
                                  }),
      underlineFormattingNodeMatcher("__(*COMMIT)(.+?)__(?!_)", FORMATTING,
                                     [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                         return formatting(FormattingKind::Underline, c, m, g, 1,
                                                           underlineFormattingNodeMatcher);
                                     }),
      italicAltFormattingNodeMatcher("_(*COMMIT)(.+?)_(?!\\w)", FORMATTING,
                                     [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                         // The closing underscore may not be followed by a word
                                         // character, so "a_b_c" stays text: no start finds a
                                         // valid closer.
                                         return formatting(FormattingKind::Italic, c, m, g, 1, full);
                                     }),
      strikethroughFormattingNodeMatcher(
          "~~(*COMMIT)(.+?)~~", FORMATTING,
          [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
              return formatting(FormattingKind::Strikethrough, c, m, g, 1, full);
          }),
      spoilerFormattingNodeMatcher("\\|\\|(*COMMIT)(.+?)\\|\\|", FORMATTING,
                                   [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                       return formatting(FormattingKind::Spoiler, c, m, g, 1, full);
                                   }),
      multiLineQuoteNodeMatcher(LINE_START ">>>" S "(.+)", DOT_ALL | AT_LINE_START,
                                [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                    // With DOT_ALL, the greedy group takes everything after the
                                    // marker and its space, line breaks included.
                                    return formatting(FormattingKind::Quote, c, m, g, 1, full);
                                }),
      repeatedSingleLineQuoteNodeMatcher(
          "(?:" LINE_START ">" S "(" DOT "*\\n?)){2,}", AT_LINE_START,
          [this](const ParseContext& c, const Segment& m, const PatternMatch&) { return quoteLines(c, m); }),
      singleLineQuoteNodeMatcher(LINE_START ">" S "(" DOT "+\\n?)", AT_LINE_START,
                                 [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                                     // A lone quoted line. A run of two or more is taken by the
                                     // repeated matcher listed before it, which wins the tie at
                                     // the same start.
                                     return formatting(FormattingKind::Quote, c, m, g, 1, full);
                                 }),
      headingNodeMatcher(LINE_START "(#{1,3})" S "(" DOT "+)\\n", AT_LINE_START,
                         [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                             // Group 1 is one to three '#', so its length is the level. The
                             // pattern requires a line break after the heading text.
                             int level = static_cast<int>(g.group(m.source, 1).size());
                             return Node(HeadingNode{level, children(c, m, g, 2, full)});
                         }),
      // A line "-# …" is subtext, shown small.
      subtextNodeMatcher(LINE_START "-#" S "(" DOT "+)\\n?", AT_LINE_START,
                         [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
                             // The trailing line break is optional, so a final line without one
                             // still counts.
                             return formatting(FormattingKind::Subtext, c, m, g, 1, full);
                         }),
      // The pattern may start with white space, so its first bytes say little; every list holds a marker.
      listNodeMatcher(
          LINE_START "(" S "*)(?:[\\-*]" S "(" DOT "+(?:\\n" S "\\1" DOT "*)*)?\\n?)+", AT_LINE_START,
          [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
              // The match covers the whole run of items and their deeper continuation lines;
              // listItems splits it into items.
              return listItems(c, m, g, listMarker, false);
          },
          {}, "-*"),
      // "1. …": numbered from the first item's number, as Discord shows them.
      numberedListNodeMatcher(
          LINE_START "(" S "*)(?:\\d{1,9}\\." S "(" DOT "+(?:\\n" S "\\1" DOT "*)*)?\\n?)+", AT_LINE_START,
          [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
              return listItems(c, m, g, numberMarker, true);
          },
          {}, "0123456789"),
      multiLineCodeBlockNodeMatcher(
          "```(*COMMIT)(?:(\\w*)\\n)?(.+?)```", DOT_ALL,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              // The language group exists only when a word run right after the fence is followed
              // by a line break. Line breaks are trimmed from both ends of the code. Example:
              // "```js\n\nx\n```" gives language "js" and code "x".
              std::string_view code = g.group(m.source, 2);
              std::size_t first = code.find_first_not_of("\r\n");
              code = first == std::string_view::npos ? std::string_view{} : code.substr(first);
              // When no character is kept, find_last_not_of returns npos and npos + 1 wraps to 0,
              // so the view stays empty.
              code = code.substr(0, code.find_last_not_of("\r\n") + 1);
              return Node(MultiLineCodeNode{std::string(g.group(m.source, 1)), std::string(code)});
          }),
      inlineCodeBlockNodeMatcher("(`{1,2})([^`]+)\\1", PLAIN,
                                 [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                                     // The content holds no backtick at all and the closer repeats
                                     // the opener's count, so "``x``" gives "x".
                                     return Node(InlineCodeNode{std::string(g.group(m.source, 2))});
                                 }),
      everyoneMentionNodeMatcher("@everyone",
                                 [](const ParseContext&, const Segment&) {
                                     // A plain substring search: the text matches wherever it
                                     // occurs, even inside a word.
                                     return Node(MentionNode{std::nullopt, MentionKind::Everyone, {}});
                                 }),
      hereMentionNodeMatcher("@here",
                             [](const ParseContext&, const Segment&) {
                                 return Node(MentionNode{std::nullopt, MentionKind::Here, {}});
                             }),
      userMentionNodeMatcher(
          "<@!?(\\d+)>", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              // The optional '!' is accepted and dropped; group 1 is the id.
              return Node(MentionNode{std::string(g.group(m.source, 1)), MentionKind::User, {}});
          }),
      channelMentionNodeMatcher(
          "<#!?(\\d+)>", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              return Node(MentionNode{std::string(g.group(m.source, 1)), MentionKind::Channel, {}});
          }),
      roleMentionNodeMatcher(
          "<@&(\\d+)>", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              // "<@&" cannot match the user pattern, since '&' is neither '!' nor a digit.
              return Node(MentionNode{std::string(g.group(m.source, 1)), MentionKind::Role, {}});
          }),
      // An application's command: "</name:id>", the name with up to two subcommand words.
      commandMentionNodeMatcher(
          "</([-_\\p{L}\\p{N}]{1,32}(?: [-_\\p{L}\\p{N}]{1,32}){0,2}):(\\d{1,20})>", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              // The node gets group 2, the numeric id, and after it group 1, the command name with
              // its subcommand words.
              return Node(MentionNode{std::string(g.group(m.source, 2)), MentionKind::Command,
                                      std::string(g.group(m.source, 1))});
          }),
      maskedLinkNodeMatcher(
          "\\[(" DOT "+?)\\]\\((" URL ")\\)", PLAIN,
          [this](const ParseContext& c, const Segment& m, const PatternMatch& g) {
              // The label stays on one line and is the shortest that fits; it is parsed with the
              // full grammar. The address must satisfy the same URL fragment as an auto link.
              return Node(LinkNode{std::string(g.group(m.source, 2)), children(c, m, g, 1, full)});
          }),
      autoLinkNodeMatcher("(" URL ")", PLAIN,
                          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                              std::string url(g.group(m.source, 1));
                              // The link's text is the address itself.
                              return Node(LinkNode{url, NodeList{TextNode{url}}});
                          }),
      hiddenLinkNodeMatcher("<(" URL ")>", PLAIN,
                            [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                                std::string url(g.group(m.source, 1));
                                // Gives the same node as an auto link, without the angle brackets.
                                return Node(LinkNode{url, NodeList{TextNode{url}}});
                            }),
      customEmojiNodeMatcher(
          "<(a)?:(" DOT "+?):(\\d+?)>", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              std::string name(g.group(m.source, 2));
              // The name fills both name fields, group 3 is the id, and whether the "a" prefix
              // took part becomes the flag.
              return Node(EmojiNode{std::string(g.group(m.source, 3)), name, name, g.hasGroup(1)});
          }),
      codedStandardEmojiNodeMatcher(
          ":([\\w_]+):", PLAIN,
          [](const ParseContext&, const Segment& m, const PatternMatch& g) {
              std::string_view code = g.group(m.source, 1);
              // The accept function below admits only codes present in the index, so at() finds
              // its key here.
              return Node(
                  EmojiNode{"", std::string(emojiIndexReverseMap().at(code)), std::string(code), false});
          },
          // A name the index lacks stays text, and the search goes on after its closing colon.
          [](const Segment& m, const PatternMatch& g) {
              return emojiIndexReverseMap().contains(g.group(m.source, 1));
          }),
      timestampNodeMatcher("<t:(-?\\d+)(?::(\\w))?>", PLAIN,
                           [](const ParseContext&, const Segment& m, const PatternMatch& g) {
                               // timestampNode checks the range and the optional style letter from
                               // group 2.
                               return Node(timestampNode(g.group(m.source, 1), g.group(m.source, 2)));
                           }),
      full({&shrugTextNodeMatcher,
            &ignoredEmojiTextNodeMatcher,
            &escapedSymbolTextNodeMatcher,
            &escapedCharacterTextNodeMatcher,
            &italicBoldFormattingNodeMatcher,
            &italicUnderlineFormattingNodeMatcher,
            &boldFormattingNodeMatcher,
            &italicFormattingNodeMatcher,
            &underlineFormattingNodeMatcher,
            &italicAltFormattingNodeMatcher,
            &strikethroughFormattingNodeMatcher,
            &spoilerFormattingNodeMatcher,
            &multiLineQuoteNodeMatcher,
            &repeatedSingleLineQuoteNodeMatcher,
            &singleLineQuoteNodeMatcher,
            &headingNodeMatcher,
            &subtextNodeMatcher,
            &listNodeMatcher,
            &numberedListNodeMatcher,
            &multiLineCodeBlockNodeMatcher,
            &inlineCodeBlockNodeMatcher,
            &everyoneMentionNodeMatcher,
            &hereMentionNodeMatcher,
            &userMentionNodeMatcher,
            &channelMentionNodeMatcher,
            &roleMentionNodeMatcher,
            &commandMentionNodeMatcher,
            &maskedLinkNodeMatcher,
            &autoLinkNodeMatcher,
            &hiddenLinkNodeMatcher,
            &standardEmojiNodeMatcher,
            &customEmojiNodeMatcher,
            &codedStandardEmojiNodeMatcher,
            &timestampNodeMatcher}),
      minimal({&everyoneMentionNodeMatcher, &hereMentionNodeMatcher, &userMentionNodeMatcher,
               &channelMentionNodeMatcher, &roleMentionNodeMatcher, &commandMentionNodeMatcher,
               &customEmojiNodeMatcher, &timestampNodeMatcher}),
      quoteLine(LINE_START ">" S "(" DOT "*\\n?)", AT_LINE_START),
      listMarker("^[ \\t]*[\\-*][ \\t]+"),
      numberMarker("^[ \\t]*(\\d{1,9})\\.[ \\t]+") {}

// Each quoted line's content is parsed on its own, and the nodes are joined in order.
Node Grammar::quoteLines(const ParseContext& context, const Segment& matched) const {
    // Lines are searched only up to the match's end, and each content segment is placed by
    // locating the group text within its line.
    FormattingNode quote{FormattingKind::Quote, {}};
    std::string_view upToEnd = matched.source.substr(0, matched.end());
    std::size_t from = matched.start;
    PatternMatch line;
    while (from < matched.end() && quoteLine.search(upToEnd, from, matched.end(), line)) {
        std::string_view lineText = upToEnd.substr(line.start, line.end - line.start);
        std::string_view content = line.group(upToEnd, 1);
        // Finding the content inside the line text gives its absolute start just after "> " and
        // the following white space.
        Segment contentSegment{matched.source, line.start + lineText.find(content), content.size()};
        for (Node& node : parseSegment(context, contentSegment, full)) {
            quote.children.push_back(std::move(node));
        }
        // Resumes after the line, its line break included.
        from = line.end;
    }
    return quote;
}

// Lines at the first marker's indent that start with a marker open items; deeper lines continue
// the open item, reaching back to the end of its previous range so the line break is kept.
Node Grammar::listItems(const ParseContext& context, const Segment& matched, const PatternMatch& match,
                        const JsPattern& marker, bool numbered) const {
    std::string_view source = matched.source;
    // Group 1 is the indent before the first marker, so its end is where that marker sits.
    std::size_t markerAt = match.groupEnd[1];
    // The first line begins after the last line break before the marker, but never before the
    // match. Its blanks set the base indent: for "  - a\n    b", base 2.
    std::size_t firstLine = source.substr(0, markerAt).rfind('\n');
    firstLine =
        (firstLine == std::string_view::npos || firstLine < matched.start) ? matched.start : firstLine + 1;
    const std::size_t baseIndent = leadingBlanks(source.substr(firstLine, markerAt - firstLine));

    std::vector<std::vector<Segment>> ranges;
    std::optional<std::int64_t> start;
    std::size_t lineStart = matched.start;
    // Uses <= so a last line without a trailing break is still read; stepping past the final line
    // break ends the loop.
    while (lineStart <= matched.end()) {
        std::size_t lineEnd = source.substr(0, matched.end()).find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = matched.end();
        }
        std::string_view lineText = source.substr(lineStart, lineEnd - lineStart);
        std::size_t indent = leadingBlanks(lineText);
        PatternMatch found;
        // A base-indent line without a marker falls through both branches and is dropped.
        if (indent == baseIndent && marker.search(lineText, 0, 0, found)) {
            // Only the first item's number is read. At most nine digits fit int64 without
            // overflow.
            if (numbered && !start) {
                std::string_view digits = found.group(lineText, 1);
                std::int64_t first = 0;
                std::from_chars(digits.data(), digits.data() + digits.size(), first);
                start = first;
            }
            // An item's first range is the rest of its line after the marker.
            ranges.push_back({Segment{source, lineStart + found.end, lineEnd - lineStart - found.end}});
        } else if (indent > baseIndent && !ranges.empty()) {
            // Reached only once an item is open; deeper lines before the first item are dropped.
            std::size_t from = ranges.back().back().end();
            ranges.back().push_back(Segment{source, from, lineEnd - from});
        }
        lineStart = lineEnd + 1;
    }

    ListNode list;
    list.start = start;
    for (const std::vector<Segment>& itemRanges : ranges) {
        NodeList item;
        for (const Segment& range : itemRanges) {
            // An empty range, such as a marker with nothing after it, adds no nodes, but its item
            // is still pushed.
            if (range.length == 0) {
                continue;
            }
            for (Node& node : parseSegment(context, range, full)) {
                item.push_back(std::move(node));
            }
        }
        list.items.push_back(std::move(item));
    }
    return list;
}

// The local static is initialised once, on the first call of either accessor; concurrent first
// calls wait for that initialisation.
const Grammar& grammar() {
    static const Grammar instance;
    return instance;
}

}  // namespace

// The reference stays valid for the rest of the program.
const AggregateMatcher& nodeMatcher() {
    return grammar().full;
}

const AggregateMatcher& minimalNodeMatcher() {
    return grammar().minimal;
}

}  // namespace sw::render
