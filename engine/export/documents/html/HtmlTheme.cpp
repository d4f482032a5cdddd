/*
 * Produces the HTML page's style sheet for a theme. Both themes share one text of CSS rules; what
 * differs lives in a table, and htmlThemeProperties turns the chosen column into custom properties
 * on :root that the rules read through var(). htmlStyleSheet writes @font-face declarations for
 * the bundled font, then those properties, then the rules, and returns plain CSS text. A themed
 * value therefore takes one table row plus a var() use in the rules, while a value that is the
 * same in both themes can be written straight into the rules.
 */
#include "engine/export/documents/html/HtmlTheme.h"

#include <string_view>

#include "engine/export/media/PageLibraries.h"

namespace sw::exporter {

namespace {

// One row of the theme table. Its strings are copied into the style sheet unchanged, so each must
// already be valid CSS text; nothing here checks them.
struct ThemeValue {
    // The custom property's name without its leading "--", which the rules use as var(--name). If
    // the rules name a property the table lacks, that var() has no value and no fallback, so by
    // CSS the declaration falls back to the inherited or initial value.
    std::string_view property;
    // Taken when the theme is HtmlTheme::Dark.
    std::string_view dark;
    // Taken for every other theme, since htmlThemeProperties tests only for Dark.
    std::string_view light;
};

// Every value that differs between the themes; the rules below refer to them by name.
constexpr ThemeValue THEME_VALUES[] = {
    {"page-background", "#36393e", "#ffffff"},
    {"page-text", "#dcddde", "#23262a"},
    {"page-weight", "400", "500"},
    {"link", "#00aff4", "#0068e0"},
    {"strong-text", "#ffffff", "#2f3136"},
    {"rule", "rgba(255, 255, 255, 0.1)", "#eceeef"},
    {"highlighted-background", "rgba(114, 137, 218, 0.2)", "rgba(114, 137, 218, 0.2)"},
    {"pinned-background", "rgba(249, 168, 37, 0.05)", "rgba(249, 168, 37, 0.05)"},
    {"hover-background", "#32353b", "#fafafa"},
    {"connector", "#4f545c", "#c7ccd1"},
    {"timestamp", "#a3a6aa", "#5e6772"},
    {"reply-text", "#b5b6b8", "#5f5f60"},
    {"author-weight", "500", "600"},
    {"system-text", "#96989d", "#5e6772"},
    {"attachment-border", "#292b2f", "#ebedef"},
    {"chip-background", "#2f3136", "#f2f3f5"},
    {"embed-default-pill", "#202225", "rgba(227, 229, 232, 1)"},
    {"embed-border", "rgba(46, 48, 54, 0.6)", "rgba(204, 204, 204, 0.3)"},
    {"embed-background", "rgba(46, 48, 54, 0.3)", "rgba(249, 249, 249, 0.3)"},
    {"embed-title", "#ffffff", "#4f545c"},
    {"embed-text", "#dcddde", "#2e3338"},
    {"embed-field-name", "#ffffff", "#36393e"},
    {"muted-text", "#b9bbbe", "#4f5660"},
    {"reaction-hover-border", "hsla(0,0%,100%,.2)", "rgba(0, 0, 0, 0.2)"},
    {"reaction-hover-background", "transparent", "white"},
    {"button-background", "#4f545c", "#ebedef"},
    {"button-text", "#fff", "#000"},
    {"heading", "#f2f3f5", "#060607"},
    {"poll-border", "#4e5058", "#c4c9ce"},
    {"poll-background", "#2b2d31", "#f2f3f5"},
    {"poll-text", "#dbdee1", "#2e3338"},
    {"poll-fill", "#3a3c42", "#dfe1e5"},
    {"poll-winning-fill", "#2f5142", "#d8f3e3"},
    {"poll-selected-fill", "#3c4164", "#e1e4ff"},
    {"poll-mark-background", "#f2f3f5", "#313338"},
    {"poll-mark-text", "#313338", "#f2f3f5"},
    {"poll-muted", "#b5bac1", "#5c646c"},
    {"poll-percentage", "#f2f3f5", "#2e3338"},
    {"poll-result-border", "#3f4147", "#d5d8dc"},
    {"poll-result-emoji-background", "#383a40", "#e3e5e8"},
    {"poll-button-background", "#4e5058", "#d6d9dc"},
    {"poll-button-text", "#ffffff", "#1e1f22"},
    {"code-border", "#282b30", "#e3e5e8"},
    {"mention-background", "rgba(88, 101, 242, 0.3)", "rgba(88, 101, 242, 0.15)"},
    {"mention-text", "#dee0fc", "#5865f2"},
    {"soft-background", "rgba(255, 255, 255, 0.1)", "rgba(0, 0, 0, 0.1)"},
    {"spoiler-background", "#202225", "#b9bbbe"},
    {"spoiler-hover-background", "rgba(32, 34, 37, 0.8)", "rgba(185, 187, 190, 0.8)"},
};

constexpr std::string_view RULES = R"CSS(
html, body { margin: 0; padding: 0; font-family: "gg sans", "Helvetica Neue", Helvetica, Arial, sans-serif; font-size: 17px; font-weight: var(--page-weight); scroll-behavior: smooth; background-color: var(--page-background); color: var(--page-text); }
a { color: var(--link); text-decoration: none; }
a:hover { text-decoration: underline; }
img { object-fit: contain; }

.preamble { display: grid; grid-template-columns: auto 1fr; max-width: 100%; padding: 1rem; }
.preamble__guild-icon-container { grid-column: 1; }
.preamble__guild-icon { max-width: 88px; max-height: 88px; }
.preamble__entries-container { grid-column: 2; margin-left: 1rem; }
.preamble__entry { margin-bottom: 0.15rem; color: var(--strong-text); font-size: 1.4rem; }
.preamble__entry--small { font-size: 1rem; }

.chatlog { padding: 1rem 0; width: 100%; border-top: 1px solid var(--rule); border-bottom: 1px solid var(--rule); }
.chatlog__message-group { margin-bottom: 1rem; }
.chatlog__message-container { background-color: transparent; transition: background-color 1s ease; }
.chatlog__message-container--highlighted { background-color: var(--highlighted-background); }
.chatlog__message-container--pinned { background-color: var(--pinned-background); }
.chatlog__message { display: grid; grid-template-columns: auto 1fr; padding: 0.15rem 1rem 0.15rem 0; direction: ltr; }
.chatlog__message:hover { background-color: var(--hover-background); }
.chatlog__message:hover .chatlog__short-timestamp { display: block; }
.chatlog__message-aside { grid-column: 1; width: 72px; padding: 0.15rem 0.15rem 0 0.15rem; text-align: center; }
.chatlog__message-primary { grid-column: 2; min-width: 0; }
.chatlog__avatar { width: 40px; height: 40px; border-radius: 50%; }
.chatlog__short-timestamp { display: none; margin-top: 1px; color: var(--timestamp); font-size: 0.6875rem; font-weight: 500; }

.chatlog__reply-symbol { height: 10px; margin: 6px 4px 4px 36px; border-left: 2px solid var(--connector); border-top: 2px solid var(--connector); border-radius: 8px 0 0 0; }
.chatlog__reply { display: flex; margin-bottom: 0.15rem; align-items: center; color: var(--reply-text); font-size: 0.875rem; line-height: 1.125rem; white-space: nowrap; overflow: hidden; }
.chatlog__reply-avatar { width: 16px; height: 16px; margin-right: 0.25rem; border-radius: 50%; }
.chatlog__reply-author { margin-right: 0.3rem; font-weight: 600; opacity: 0.8; }
.chatlog__reply-content { overflow: hidden; text-overflow: ellipsis; }
.chatlog__reply-link { cursor: pointer; }
.chatlog__reply-link * { display: inline; pointer-events: none; }
.chatlog__reply-link .chatlog__markdown-quote { display: inline; border: none; padding: 0; margin: 0; }
.chatlog__reply-link .chatlog__markdown-pre { display: inline; }
.chatlog__reply-link:hover { color: var(--strong-text); }
.chatlog__reply-link:hover * { color: var(--strong-text); }
.chatlog__reply-edited-timestamp { margin-left: 0.25rem; color: var(--timestamp); font-size: 0.75rem; font-weight: 500; }
.chatlog__reply-unknown { font-style: italic; }

.chatlog__system-notification-icon { width: 18px; height: 18px; }
.chatlog__system-notification-author { font-weight: var(--author-weight); color: var(--strong-text); }
.chatlog__system-notification-content { color: var(--system-text); }
.chatlog__system-notification-link { font-weight: var(--author-weight); color: var(--strong-text); }
.chatlog__system-notification-timestamp { margin-left: 0.3rem; color: var(--timestamp); font-size: 0.75rem; font-weight: 500; }
.chatlog__system-notification-timestamp a { color: inherit; }

.chatlog__header { margin-bottom: 0.1rem; }
.chatlog__author { font-weight: var(--author-weight); color: var(--strong-text); }
.chatlog__author-tag { position: relative; top: -0.1rem; margin-left: 0.3rem; padding: 0.05rem 0.3rem; border-radius: 3px; background-color: #5865F2; color: #ffffff; font-size: 0.625rem; font-weight: 500; line-height: 1.3; }
.chatlog__timestamp { margin-left: 0.3rem; color: var(--timestamp); font-size: 0.75rem; font-weight: 500; }
.chatlog__timestamp a { color: inherit; }
.chatlog__content { font-size: 0.95rem; word-wrap: break-word; }
.chatlog__edited-timestamp { margin-left: 0.15rem; color: var(--timestamp); font-size: 0.75rem; font-weight: 500; }

.chatlog__attachment { position: relative; width: fit-content; margin-top: 0.3rem; border-radius: 3px; overflow: hidden; }
.chatlog__attachment--hidden { cursor: pointer; box-shadow: 0 0 1px 1px rgba(0, 0, 0, 0.1); }
.chatlog__attachment--hidden * { pointer-events: none; }
.chatlog__attachment-spoiler-caption { display: none; position: absolute; left: 50%; top: 50%; z-index: 999; padding: 0.4rem 0.8rem; border-radius: 20px; transform: translate(-50%, -50%); background-color: rgba(0, 0, 0, 0.9); color: #dcddde; font-size: 0.9rem; font-weight: 600; letter-spacing: 0.05rem; }
.chatlog__attachment--hidden .chatlog__attachment-spoiler-caption { display: block; }
.chatlog__attachment--hidden:hover .chatlog__attachment-spoiler-caption { color: #fff; }
.chatlog__attachment-media { max-width: 45vw; max-height: 500px; vertical-align: top; border-radius: 3px; }
.chatlog__attachment--hidden .chatlog__attachment-media { filter: blur(44px); }
.chatlog__attachment-generic { display: grid; grid-template-columns: 30px minmax(0, 1fr); column-gap: 10px; align-content: center; box-sizing: border-box; width: 520px; max-width: 100%; height: 60px; padding: 10px; border: 1px solid var(--attachment-border); border-radius: 3px; background-color: var(--chip-background); overflow: hidden; }
.chatlog__attachment--hidden .chatlog__attachment-generic { filter: blur(44px); }
.chatlog__attachment-generic-icon { grid-row: 1 / span 2; width: 30px; height: 40px; }
.chatlog__attachment-generic-size { color: #72767d; font-size: 12px; }
.chatlog__attachment-generic-name { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }

.chatlog__embed { display: flex; margin-top: 0.3rem; max-width: 520px; }
.chatlog__embed-color-pill { flex-shrink: 0; width: 0.25rem; border-top-left-radius: 3px; border-bottom-left-radius: 3px; }
.chatlog__embed-color-pill--default { background-color: var(--embed-default-pill); }
.chatlog__embed-content-container { display: flex; flex-direction: column; padding: 0.5rem 0.6rem; border: 1px solid var(--embed-border); border-top-right-radius: 3px; border-bottom-right-radius: 3px; background-color: var(--embed-background); }
.chatlog__embed-content { display: flex; width: 100%; }
.chatlog__embed-text { flex: 1; }
.chatlog__embed-author-container { display: flex; margin-bottom: 0.5rem; align-items: center; }
.chatlog__embed-author-icon { width: 20px; height: 20px; margin-right: 0.5rem; border-radius: 50%; }
.chatlog__embed-author { color: var(--embed-title); font-size: 0.875rem; font-weight: 600; }
.chatlog__embed-author-link { color: var(--embed-title); }
.chatlog__embed-title { margin-bottom: 0.5rem; color: var(--embed-title); font-size: 0.875rem; font-weight: 600; }
.chatlog__embed-description { color: var(--embed-text); font-weight: 500; font-size: 0.85rem; }
.chatlog__embed-fields { display: flex; flex-wrap: wrap; gap: 0 0.5rem; }
.chatlog__embed-field { flex: 0; min-width: 100%; max-width: 506px; padding-top: 0.6rem; font-size: 0.875rem; }
.chatlog__embed-field--inline { flex: 1; flex-basis: auto; min-width: 50px; }
.chatlog__embed-field-name { margin-bottom: 0.2rem; color: var(--embed-field-name); font-weight: 600; }
.chatlog__embed-field-value { color: var(--embed-text); font-weight: 500; }
.chatlog__embed-thumbnail { flex: 0; max-width: 80px; max-height: 80px; margin-left: 1.2rem; border-radius: 3px; }
.chatlog__embed-images { display: grid; margin-top: 0.6rem; grid-template-columns: repeat(2, 1fr); gap: 0.25rem; }
.chatlog__embed-images--single { display: block; }
.chatlog__embed-image { max-width: 500px; max-height: 400px; border-radius: 3px; }
.chatlog__embed-footer { margin-top: 0.6rem; color: var(--embed-text); }
.chatlog__embed-footer-icon { width: 20px; height: 20px; margin-right: 0.2rem; border-radius: 50%; vertical-align: middle; }
.chatlog__embed-footer-text { vertical-align: middle; font-size: 0.75rem; font-weight: 500; }
.chatlog__embed-invite-container { min-width: 320px; padding: 0.6rem 0.7rem; border: 1px solid var(--embed-border); border-radius: 3px; background-color: var(--embed-background); }
.chatlog__embed-invite-title { margin-bottom: 0.6rem; color: var(--muted-text); font-size: 0.75rem; font-weight: 700; text-transform: uppercase; }
.chatlog__embed-invite { display: flex; }
.chatlog__embed-invite-guild-icon { width: 50px; height: 50px; border-radius: 15px; }
.chatlog__embed-invite-info { margin-left: 1rem; }
.chatlog__embed-invite-guild-name { color: var(--embed-field-name); font-weight: 600; }
.chatlog__embed-invite-channel-icon { width: 16px; height: 16px; vertical-align: middle; }
.chatlog__embed-invite-channel-name { font-size: 0.9rem; font-weight: 600; }
.chatlog__embed-generic-image, .chatlog__embed-generic-video, .chatlog__embed-generic-gifv { max-width: 45vw; max-height: 500px; vertical-align: top; border-radius: 3px; }
.chatlog__embed-spotify { border: 0; }
.chatlog__embed-youtube-container { margin-top: 0.6rem; }
.chatlog__embed-youtube-thumbnail { max-width: 400px; max-height: 225px; border-radius: 3px; }

.chatlog__sticker { width: 180px; height: 180px; }
.chatlog__sticker--media { max-width: 100%; max-height: 100%; }

.chatlog__reactions { display: flex; flex-wrap: wrap; }
.chatlog__reaction { display: flex; margin: 0.35rem 0.1rem 0.1rem 0; padding: 0.125rem 0.375rem; align-items: center; border: 1px solid transparent; border-radius: 8px; background-color: var(--chip-background); }
.chatlog__reaction:hover { border-color: var(--reaction-hover-border); background-color: var(--reaction-hover-background); }
.chatlog__reaction-count { min-width: 9px; margin-left: 0.35rem; color: var(--muted-text); font-size: 0.875rem; }
.chatlog__reaction:hover .chatlog__reaction-count { color: var(--embed-text); }

.chatlog__components { display: flex; flex-wrap: wrap; gap: 8px; margin-top: 0.3rem; }
.chatlog__component-button { display: inline-flex; align-items: center; gap: 4px; padding: 8px 16px; border-radius: 4px; font-size: 14px; font-weight: 500; }
.chatlog__component-button img { width: 1.25em; height: 1.25em; }
.chatlog__component-button--primary { background-color: #5865f2; color: white; }
.chatlog__component-button--success { background-color: #2d7d46; color: white; }
.chatlog__component-button--danger { background-color: #da373c; color: white; }
.chatlog__component-button--secondary, .chatlog__component-button--link { background-color: var(--button-background); color: var(--button-text); }

.chatlog__poll { max-width: 32rem; margin-top: 0.3rem; padding: 1rem; border-radius: 8px; background-color: var(--poll-background); }
.chatlog__poll-question { margin-bottom: 0.75rem; color: var(--heading); font-size: 1rem; font-weight: 600; }
.chatlog__poll-answers { display: flex; flex-direction: column; gap: 0.5rem; }
.chatlog__poll-answer { position: relative; display: flex; padding: 0.6rem 0.75rem; align-items: center; justify-content: space-between; border: 1px solid var(--poll-border); border-radius: 8px; color: var(--poll-text); overflow: hidden; }
.chatlog__poll-answer::before { content: ""; position: absolute; left: 0; top: 0; bottom: 0; width: var(--poll-answer-fill); background-color: var(--poll-fill); }
.chatlog__poll-answer--winning { border-color: #23a559; }
.chatlog__poll-answer--winning::before { background-color: var(--poll-winning-fill); }
.chatlog__poll-answer--selected { border-color: #5865f2; }
.chatlog__poll-answer--selected::before { background-color: var(--poll-selected-fill); }
.chatlog__poll-answer-content, .chatlog__poll-answer-details { position: relative; display: flex; align-items: center; gap: 0.5rem; }
.chatlog__poll-answer-emoji { width: 1.375em; height: 1.375em; }
.chatlog__poll-answer-count { color: var(--poll-muted); font-size: 0.875rem; }
.chatlog__poll-answer-percentage { color: var(--poll-percentage); font-weight: 600; }
.chatlog__poll-answer-selected { display: inline-flex; width: 1.25rem; height: 1.25rem; align-items: center; justify-content: center; border-radius: 50%; background-color: var(--poll-mark-background); color: var(--poll-mark-text); font-size: 0.75rem; }
.chatlog__poll-footer { margin-top: 0.75rem; color: var(--poll-muted); font-size: 0.875rem; }
.chatlog__poll-footer-item + .chatlog__poll-footer-item::before { content: " • "; }
.chatlog__poll-accessible-label { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0; overflow: hidden; clip: rect(0, 0, 0, 0); white-space: nowrap; }
.chatlog__poll-result { display: flex; max-width: 25rem; margin-top: 0.3rem; padding: 0.75rem; align-items: center; justify-content: space-between; gap: 0.75rem; border: 1px solid var(--poll-result-border); border-radius: 8px; background-color: var(--poll-background); }
.chatlog__poll-result-answer { display: flex; align-items: center; gap: 0.75rem; }
.chatlog__poll-result-emoji-container { display: flex; width: 2.5rem; height: 2.5rem; align-items: center; justify-content: center; border-radius: 8px; background-color: var(--poll-result-emoji-background); }
.chatlog__poll-result-emoji { width: 1.5rem; height: 1.5rem; }
.chatlog__poll-result-answer-text { color: var(--heading); font-weight: 600; }
.chatlog__poll-result-winner { display: inline-flex; width: 1rem; height: 1rem; margin-left: 0.35rem; align-items: center; justify-content: center; border-radius: 50%; background-color: #23a559; color: #ffffff; font-size: 0.625rem; }
.chatlog__poll-result-answer-details { color: var(--poll-muted); font-size: 0.875rem; }
.chatlog__poll-result-button { padding: 0.4rem 0.9rem; border-radius: 4px; background-color: var(--poll-button-background); color: var(--poll-button-text); font-size: 0.875rem; font-weight: 500; white-space: nowrap; }

.chatlog__markdown { max-width: 100%; line-height: 1.3; overflow-wrap: break-word; }
/* Message texts keep their line breaks, as Discord shows them. */
.chatlog__markdown-preserve { white-space: pre-wrap; }
.chatlog__markdown h1 { margin: 1rem 0 0.5rem; color: var(--heading); font-size: 1.5rem; line-height: normal; }
.chatlog__markdown h2 { margin: 1rem 0 0.5rem; color: var(--heading); font-size: 1.25rem; line-height: normal; }
.chatlog__markdown h3 { margin: 1rem 0 0.5rem; color: var(--heading); font-size: 1rem; line-height: normal; }
.chatlog__markdown h1:first-child, .chatlog__markdown h2:first-child, .chatlog__markdown h3:first-child { margin-top: 0.5rem; }
.chatlog__markdown ul, .chatlog__markdown ol { margin: 0; padding: 0 0 0 1.5rem; }
.chatlog__markdown-quote { display: flex; margin: 0.05rem 0; }
.chatlog__markdown-quote-border { flex-shrink: 0; width: 2px; margin-right: 0.5rem; border-radius: 4px; background-color: var(--connector); }
.chatlog__markdown-quote-content { min-width: 0; }
.chatlog__markdown-pre { background-color: var(--chip-background); font-family: "Consolas", "Courier New", Courier, monospace; }
.chatlog__markdown-pre--multiline { display: block; margin-top: 0.25rem; padding: 0.5rem; border: 2px solid var(--code-border); border-radius: 5px; color: var(--muted-text); white-space: pre-wrap; }
.chatlog__markdown-pre--multiline.hljs { background-color: inherit; color: inherit; }
.chatlog__markdown-pre--inline { display: inline-block; padding: 2px; border-radius: 3px; font-size: 0.85em; }
.chatlog__markdown-mention { padding: 0 2px; border-radius: 3px; background-color: var(--mention-background); color: var(--mention-text); font-weight: 500; }
.chatlog__markdown-mention:hover { background-color: #5865f2; color: #ffffff; }
.chatlog__markdown-timestamp { padding: 0 2px; border-radius: 3px; background-color: var(--soft-background); }
.chatlog__markdown-spoiler { border-radius: 3px; background-color: var(--soft-background); }
.chatlog__markdown-spoiler--hidden { cursor: pointer; background-color: var(--spoiler-background); color: rgba(0, 0, 0, 0); }
.chatlog__markdown-spoiler--hidden:hover { background-color: var(--spoiler-hover-background); }
.chatlog__markdown-spoiler--hidden::selection { color: rgba(0, 0, 0, 0); }

.chatlog__emoji { width: 1.375em; height: 1.375em; margin: 0 0.06em; vertical-align: -0.4em; }
.chatlog__emoji--small { width: 1rem; height: 1rem; }
.chatlog__emoji--large { width: 3rem; height: 3rem; }

.postamble { margin: 1.5rem; padding-top: 1.5rem; border-top: 1px solid var(--rule); text-align: center; }
.postamble__entry { color: var(--strong-text); }

.chatlog__forwarded { margin-top: 0.3rem; padding: 0.5rem; border-left: 4px solid var(--connector); border-radius: 3px; background-color: var(--embed-background); }
.chatlog__forwarded-header { display: flex; margin-bottom: 0.25rem; align-items: center; gap: 0.25rem; color: var(--reply-text); font-size: 0.875rem; }
.chatlog__forwarded-icon { width: 16px; height: 16px; }
.chatlog__forwarded-content { color: var(--embed-text); font-size: 0.95rem; }
.chatlog__forwarded-attachments { display: flex; flex-wrap: wrap; gap: 0.25rem; margin-top: 0.25rem; }
.chatlog__forwarded-attachment { max-width: 300px; max-height: 200px; border-radius: 3px; }
.chatlog__forwarded-timestamp { margin-top: 0.25rem; color: var(--timestamp); font-size: 0.75rem; }
)CSS";

}  // namespace

// Writes one :root block with a declaration per table row, in table order. For the dark theme the
// first row becomes "  --page-background: #36393e;". Custom properties inherit, so values declared
// on :root reach every element and any rule can use them.
std::string htmlThemeProperties(HtmlTheme theme) {
    // :root matches the html element, the top of the inheritance tree, so even the rules' own
    // html, body selector can read --page-background from it.
    std::string css = ":root {\n";
    // A name listed twice in the table would be declared twice, and by CSS order the later row
    // would win.
    for (const ThemeValue& value : THEME_VALUES) {
        css += "  --";
        css += value.property;
        css += ": ";
        css += theme == HtmlTheme::Dark ? value.dark : value.light;
        css += ";\n";
    }
    css += "}\n";
    return css;
}

// Builds the whole style sheet text for a theme, without a surrounding style element: ten
// @font-face rules, then the theme's custom properties, then the shared rules. Apart from what
// fileAddress returns for the font files, the result is fixed for each theme.
std::string htmlStyleSheet(HtmlTheme theme, const PageFileAddress& fileAddress) {
    std::string css;
    // Two styles by five weights give ten faces, each with its own file. With style "italic" and
    // weight "600", the file is PAGE_FONTS_BASE followed by "ggsans-italic-600.woff2", declared
    // with font-weight 600 and font-style italic. Text that asks for a weight not listed gets the
    // nearest declared face.
    for (std::string_view style : {"normal", "italic"}) {
        for (std::string_view weight : {"400", "500", "600", "700", "800"}) {
            css += "@font-face { font-family: \"gg sans\"; src: url(\"";
            // fileAddress receives the file's full path, base included, and what it returns is
            // written inside url("…").
            css += fileAddress(std::string(PAGE_FONTS_BASE) + "ggsans-" + std::string(style) + '-' +
                               std::string(weight) + ".woff2");
            // format("woff2") lets a browser that cannot read WOFF2 skip the file without
            // downloading it and go on to the next family in the page's font list.
            css += "\") format(\"woff2\"); font-weight: ";
            // The descriptors use the same strings that named the file, so each face declares
            // exactly the weight and style of its file.
            css += weight;
            css += "; font-style: ";
            css += style;
            css += "; }\n";
        }
    }
    // The properties precede the rules only for reading order. var() is resolved when styles are
    // computed, so the rules would see the values wherever :root stood in the sheet.
    css += htmlThemeProperties(theme);
    // RULES starts and ends with a newline, so it needs no separator after the closing brace of
    // :root.
    css += RULES;
    return css;
}

}  // namespace sw::exporter
