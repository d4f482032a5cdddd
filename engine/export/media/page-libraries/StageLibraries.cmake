# Lays out the library files that offline HTML exports store beside the page, taken from the
# npm packages pinned (with their integrity digests) in package-lock.json:
#   cmake -DMODULES=<node_modules> -DOUT=<folder> -P StageLibraries.cmake
# highlight.js 9.15.6 is published on npm as its core plus one module per language, so the
# browser script is assembled here the way its index.js registers them: the core defines
# window.hljs, then every language is registered under its own name.
set(hljs ${MODULES}/highlight.js)
file(READ ${hljs}/lib/highlight.js script)
string(APPEND script "\n")
file(STRINGS ${hljs}/lib/index.js registrations REGEX "^hljs\\.registerLanguage\\(")
foreach(line IN LISTS registrations)
  if(NOT line MATCHES "^hljs\\.registerLanguage\\('([a-z0-9-]+)', require\\('\\./languages/([a-z0-9-]+)'\\)\\);?$")
    message(FATAL_ERROR "unexpected line in highlight.js's index.js: ${line}")
  endif()
  file(READ ${hljs}/lib/languages/${CMAKE_MATCH_2}.js language)
  string(APPEND script "hljs.registerLanguage('${CMAKE_MATCH_1}', (function (module) {\n${language}\nreturn module.exports;\n})({}));\n")
endforeach()
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/highlight.js.tmp "${script}")
file(COPY_FILE ${OUT}/highlight.js.tmp ${OUT}/highlight.js ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/highlight.js.tmp)
file(COPY_FILE ${hljs}/styles/solarized-dark.css ${OUT}/solarized-dark.css ONLY_IF_DIFFERENT)
file(COPY_FILE ${hljs}/styles/solarized-light.css ${OUT}/solarized-light.css ONLY_IF_DIFFERENT)
file(COPY_FILE ${MODULES}/lottie-web/build/player/lottie.min.js ${OUT}/lottie.min.js ONLY_IF_DIFFERENT)
