/*
 * Assembles the fixed pieces an HTML export page puts around its messages: the theme's
 * code-highlighting style sheet link, each library's script tag followed by the inline script that
 * drives it, an archive site's style sheet and search script, and the hidden icon set. Every
 * address goes through the caller's fileAddress and is HTML-escaped before it is placed between
 * double quotes in an attribute. The inline scripts and the icon block are constants, copied as
 * they stand.
 */
#include "engine/export/documents/html/HtmlPageParts.h"

#include "engine/export/media/PageLibraries.h"
#include "engine/render/message/HtmlEscape.h"

namespace sw::exporter {

namespace {

// Each library may be missing when the page is opened without the network: code then stays
// plain and stickers say that they cannot be shown.
constexpr std::string_view HIGHLIGHT_RUNNER = R"HTML(<script>
document.addEventListener('DOMContentLoaded', function () {
  if (!window.hljs) return;
  document.querySelectorAll('.chatlog__markdown-pre--multiline').forEach(function (block) {
    hljs.highlightBlock(block);
  });
});
</script>
)HTML";

// The sticker script uses lottie to play the animation named by the data-source attribute of each
// chatlog__sticker--media element, and puts a notice in its place when lottie is absent or the
// data fails to load. scrollToMessage cancels the link's navigation only when the target container
// is on this page, then centres it in the window and marks it highlighted for 2000 ms. showSpoiler
// cancels the click only while the element still carries a hidden class, so once the spoiler is
// revealed, later clicks keep their default action.
constexpr std::string_view STICKER_RUNNER_AND_PAGE_FUNCTIONS = R"HTML(<script>
document.addEventListener('DOMContentLoaded', function () {
  document.querySelectorAll('.chatlog__sticker--media[data-source]').forEach(function (element) {
    var fail = function () { element.innerHTML = '<strong>[Sticker cannot be rendered]</strong>'; };
    if (!window.lottie) { fail(); return; }
    var animation = lottie.loadAnimation({
      container: element,
      renderer: 'svg',
      loop: true,
      autoplay: true,
      path: element.getAttribute('data-source')
    });
    animation.addEventListener('data_failed', fail);
  });
});
</script>
<script>
function scrollToMessage(event, id) {
  var element = document.getElementById('chatlog__message-container-' + id);
  if (!element) return;
  event.preventDefault();
  element.classList.add('chatlog__message-container--highlighted');
  window.scrollTo({
    top: element.getBoundingClientRect().top - document.body.getBoundingClientRect().top - window.innerHeight / 2,
    behavior: 'smooth'
  });
  window.setTimeout(function () {
    element.classList.remove('chatlog__message-container--highlighted');
  }, 2000);
}

function showSpoiler(event, element) {
  if (!element) return;
  if (element.classList.contains('chatlog__attachment--hidden')) {
    event.preventDefault();
    element.classList.remove('chatlog__attachment--hidden');
  }
  if (element.classList.contains('chatlog__markdown-spoiler--hidden')) {
    event.preventDefault();
    element.classList.remove('chatlog__markdown-spoiler--hidden');
  }
}
</script>
)HTML";

// Message markup refers to these symbols by id, so an id changed here must change there as well;
// display: none keeps the block from taking any room on the page.
constexpr std::string_view ICONS = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" style="display: none">
<defs>
<symbol id="attachment-icon" viewBox="0 0 720 960"><path fill="#f4f5fb" d="M60 0h410l250 250v650a60 60 0 0 1-60 60H60a60 60 0 0 1-60-60V60A60 60 0 0 1 60 0z"/><path fill="#7789c4" d="M470 0v190a60 60 0 0 0 60 60h190zM140 430h440v50H140zm0 130h440v50H140zm0 130h280v50H140z"/></symbol>
<symbol id="join-icon" viewBox="0 0 18 18"><path fill="#3ba55c" d="M0 8h14.2l-3.6-3.6L12 3l6 6-6 6-1.4-1.4 3.6-3.6H0z"/></symbol>
<symbol id="leave-icon" viewBox="0 0 18 18"><path fill="#ed4245" d="M18 8H3.8l3.6-3.6L6 3 0 9l6 6 1.4-1.4L3.8 10H18z"/></symbol>
<symbol id="call-icon" viewBox="0 0 18 18"><path fill="#3ba55c" d="M3.6 1.5h3l1.5 4-2 1.3a9 9 0 0 0 5.1 5.1l1.3-2 4 1.5v3a1.5 1.5 0 0 1-1.5 1.5A14 14 0 0 1 2.1 3a1.5 1.5 0 0 1 1.5-1.5z"/></symbol>
<symbol id="pencil-icon" viewBox="0 0 18 18"><path fill="#99aab5" d="M2 13.2V16h2.8l8.3-8.3-2.8-2.8zm13.8-8.1a.8.8 0 0 0 0-1.1l-1.7-1.7a.8.8 0 0 0-1.1 0l-1.3 1.3 2.8 2.8z"/></symbol>
<symbol id="pin-icon" viewBox="0 0 18 18"><path fill="#b9bbbe" d="M11 1l6 6-1.4 1.4-1-1-3.1 3.1.6 3.6-1.4 1.4-3.1-3.1-4.2 4.2-1.4-1.4 4.2-4.2-3.1-3.1 1.4-1.4 3.6.6 3.1-3.1-1-1z"/></symbol>
<symbol id="poll-icon" viewBox="0 0 18 18"><path fill="#b9bbbe" d="M1 2h3v3H1zm5 0h11v3H6zM1 7.5h3v3H1zm5 0h11v3H6zM1 13h3v3H1zm5 0h11v3H6z"/></symbol>
<symbol id="forward-icon" viewBox="0 0 24 24"><path fill="#b9bbbe" d="M14 4l8 7.5-8 7.5v-4.5c-5.5 0-9 1.7-12 5.5 1-5.5 4.5-10.5 12-11.5z"/></symbol>
<symbol id="channel-icon" viewBox="0 0 24 24"><path fill="#b9bbbe" d="M5.9 21l.9-5H2.7l.3-2h4.1l1.1-6H4.1l.3-2h4.1l.9-5h2l-.9 5h6l.9-5h2l-.9 5h4.1l-.3 2h-4.1l-1.1 6h4.1l-.3 2h-4.1l-.9 5h-2l.9-5h-6l-.9 5zm3.5-13l-1.1 6h6l1.1-6z"/></symbol>
<symbol id="thread-icon" viewBox="0 0 24 24"><path fill="#b9bbbe" d="M5.4 18l.7-4H2.5l.3-2h3.6l.8-4.5H3.6l.3-2h3.6L8.2 2h2l-.6 3.5h4.5L14.7 2h2l-.6 3.5H19l-.3 2h-3L15.3 10h-2l.4-2.5H9.2L8.4 12H12v2H8.1l-.7 4z"/><path fill="#b9bbbe" d="M18 12a5 5 0 0 1 4.4 7.4L23 23l-3.6-.6A5 5 0 1 1 18 12z"/></symbol>
</defs>
</svg>
)SVG";

}  // namespace

// The dark theme takes the dark highlight.js style, and any other theme takes the light one.
std::string htmlCodeStyleLink(HtmlTheme theme, const PageFileAddress& fileAddress) {
    return "<link rel=\"stylesheet\" href=\"" +
           render::escapeHtml(
               fileAddress(theme == HtmlTheme::Dark ? DARK_CODE_STYLE_URL : LIGHT_CODE_STYLE_URL)) +
           "\">\n";
}

// Each library tag is a plain blocking script placed before its runner. By the time the runners
// act on DOMContentLoaded, a library that loaded is already on window, and one that failed leaves
// its check false.
std::string htmlPageScripts(const PageFileAddress& fileAddress) {
    std::string scripts;
    scripts += "<script src=\"" + render::escapeHtml(fileAddress(HIGHLIGHT_SCRIPT_URL)) + "\"></script>\n";
    scripts += HIGHLIGHT_RUNNER;
    scripts += "<script src=\"" + render::escapeHtml(fileAddress(LOTTIE_SCRIPT_URL)) + "\"></script>\n";
    scripts += STICKER_RUNNER_AND_PAGE_FUNCTIONS;
    return scripts;
}

// root is escaped once and used three times. With siteRoot "../" the page links
// "../site/site.css", loads "../site/search.js" and passes "../" as data-site-root. defer runs the
// search script after the page is parsed. The constants are appended after escaping and hold no
// characters that would need it.
std::string htmlSiteSearch(std::string_view siteRoot) {
    const std::string root = render::escapeHtml(siteRoot);
    return "<link rel=\"stylesheet\" href=\"" + root + std::string(SITE_STYLE_SHEET) + "\">\n<script src=\"" +
           root + std::string(SITE_SEARCH_SCRIPT) + "\" data-site-root=\"" + root + "\" defer></script>\n";
}

// The view refers to a constant with static storage, so a caller may keep it for the life of the
// program.
std::string_view htmlIconSymbols() {
    return ICONS;
}

}  // namespace sw::exporter
