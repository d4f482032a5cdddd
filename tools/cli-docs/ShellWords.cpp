/*
 * Quotes text for shell scripts and lists an option's dash-prefixed spellings, for the bash and
 * zsh completion renderers.
 */
#include "tools/cli-docs/ShellWords.h"

namespace sw::clidocs {

std::string singleQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::vector<std::string> optionSpellings(const OptionDoc& option) {
    std::vector<std::string> spellings;
    for (const std::string& name : option.shortNames)
        spellings.push_back("-" + name);
    for (const std::string& name : option.longNames)
        spellings.push_back("--" + name);
    return spellings;
}

}  // namespace sw::clidocs
