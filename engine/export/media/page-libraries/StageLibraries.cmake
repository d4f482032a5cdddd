# Lays out the library files that offline HTML exports store beside the page, taken from the
# npm packages pinned (with their integrity digests) in package-lock.json:
#   cmake -DMODULES=<node_modules> -DOUT=<folder> -P StageLibraries.cmake
# highlight.js 9.15.6 is published on npm as its core plus one module per language, so the
# browser script is assembled here the way its index.js registers them: the core defines
# window.hljs, then every language is registered under its own name. Each file starts with its
# package's licence, which travels with every copy.
set(hljs ${MODULES}/highlight.js)
set(lottie ${MODULES}/lottie-web)

# stage(NAME LICENSE CONTENT): writes OUT/NAME as the licence in a comment, then CONTENT.
set(staged "")
function(stage name license content)
  set(staged ${staged} ${name} PARENT_SCOPE)
  file(READ ${license} notice)
  file(WRITE ${OUT}/${name}.tmp "/*\n${notice}\n*/\n${content}")
  file(COPY_FILE ${OUT}/${name}.tmp ${OUT}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}/${name}.tmp)
endfunction()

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
stage(highlight.js ${hljs}/LICENSE "${script}")
foreach(theme IN ITEMS dark light)
  file(READ ${hljs}/styles/solarized-${theme}.css style)
  stage(solarized-${theme}.css ${hljs}/LICENSE "${style}")
endforeach()
# The light player: it cannot run an animation's expressions, which are script.
file(READ ${lottie}/build/player/lottie_light.min.js player)
stage(lottie_light.min.js ${lottie}/LICENSE.md "${player}")

# A file that an earlier version staged would otherwise still be compiled in.
file(GLOB present RELATIVE ${OUT} ${OUT}/*)
foreach(name IN LISTS present)
  list(FIND staged ${name} index)
  if(index EQUAL -1)
    file(REMOVE ${OUT}/${name})
  endif()
endforeach()
