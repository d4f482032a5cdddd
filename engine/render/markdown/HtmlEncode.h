#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// The escaping of message content rendered from markdown: the HTML that renderMarkdownToHtml
// writes, which HTML exports place inside each message. It writes & < > " ' as &amp; &lt; &gt;
// &quot; &#39;, in text and attribute values alike.
//
// The export document around that content (names, embeds, attachments, the page's frame) is
// escaped by escapeHtml (render/message/HtmlEscape.h), which writes the apostrophe as &#039;.
// Both forms are correct HTML. They are kept apart on purpose: each document's bytes are fixed
// (the golden exports and the rendered-markdown cases compare them exactly, and a re-export of an
// old archive must give the same file), so neither escaper may take the other's form.
std::string htmlEncode(std::string_view text);
void appendHtmlEncoded(std::string& out, std::string_view text);

// True when `url` starts with "http://" or "https://", in any letter case.
bool isHttpUrl(std::string_view url);

}  // namespace sw::render
