#include "tools/cli-docs/BashCompletion.h"

#include "tools/cli-docs/ShellWords.h"

namespace sw::clidocs {
namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string patternOf(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : "|") + singleQuoted(word);
    return out;
}

// The case arms that complete an option's value after it was typed.
std::string valueArms(const std::vector<OptionDoc>& options) {
    std::string arms;
    for (const OptionDoc& option : options) {
        if (option.valueName.empty())
            continue;
        const std::string pattern = patternOf(optionSpellings(option));
        if (!option.choices.empty())
            arms += "                " + pattern + ") COMPREPLY=($(compgen -W " +
                    singleQuoted(joined(option.choices)) + " -- \"$cur\")); return ;;\n";
        else if (option.pathValue)
            arms += "                " + pattern + ") _filedir; return ;;\n";
        else
            arms += "                " + pattern + ") return ;;\n";
    }
    return arms;
}

std::string optionWords(const std::vector<OptionDoc>& options) {
    std::vector<std::string> words;
    for (const OptionDoc& option : options)
        for (const std::string& spelling : optionSpellings(option))
            words.push_back(spelling);
    return singleQuoted(joined(words));
}

}  // namespace

std::string renderBashCompletion(const CommandDoc& program) {
    std::string function = "_" + program.name + "_completion";
    for (char& c : function)
        if (c == '-')
            c = '_';
    std::vector<std::string> names;
    for (const CommandDoc& command : program.subcommands)
        names.push_back(command.name);

    std::string script = "# bash completion for " + program.name +
                         "; generated from its command table by scrollwise-cli-docs, do not edit.\n";
    script += function + "() {\n";
    script += "    local cur prev words cword\n";
    script += "    _init_completion || return\n";
    script += "    local command='' i\n";
    script += "    for ((i = 1; i < cword; i++)); do\n";
    if (!names.empty())
        script +=
            "        case ${words[i]} in " + patternOf(names) + ") command=${words[i]}; break ;; esac\n";
    script += "    done\n";
    script += "    local options\n";
    script += "    case $command in\n";
    script += "        '')\n";
    script += "            options=" + optionWords(program.options) + "\n";
    script += "            case $prev in\n" + valueArms(program.options) + "            esac\n";
    script += "            ;;\n";
    for (const CommandDoc& command : program.subcommands) {
        script += "        " + singleQuoted(command.name) + ")\n";
        script += "            options=" + optionWords(command.options) + "\n";
        script += "            case $prev in\n" + valueArms(command.options) + "            esac\n";
        script += "            ;;\n";
    }
    script += "    esac\n";
    script += "    if [[ $cur == -* || -n $command ]]; then\n";
    script += "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
    script += "    else\n";
    script += "        COMPREPLY=($(compgen -W " + singleQuoted(joined(names)) + " -- \"$cur\"))\n";
    script += "    fi\n";
    script += "}\n";
    // Free values (an output template, a date) fall back to readline's file name completion.
    script += "complete -o default -F " + function + " " + program.name + "\n";
    return script;
}

}  // namespace sw::clidocs
