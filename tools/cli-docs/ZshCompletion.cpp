#include "tools/cli-docs/ZshCompletion.h"

#include "tools/cli-docs/ShellWords.h"

namespace sw::clidocs {
namespace {

// `text` on one line with backslashes and the given delimiters escaped for an _arguments spec.
std::string escaped(std::string_view text, std::string_view delimiters) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || delimiters.find(c) != std::string_view::npos)
            out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

// An explanation inside [...].
std::string explanation(std::string_view text) {
    return escaped(text, "[]");
}

// A message, value or command name between colons.
std::string specText(std::string_view text) {
    return escaped(text, ":()[] ");
}

std::string valueAction(const OptionDoc& option) {
    if (!option.choices.empty()) {
        std::string words;
        for (const std::string& choice : option.choices)
            words += (words.empty() ? "" : " ") + specText(choice);
        return "(" + words + ")";
    }
    return option.pathValue ? "_files" : "_default";
}

// One _arguments spec per spelling, e.g. '(-p --port)'{-p,--port}'=[Port]:INT: '.
std::string optionSpecs(const std::vector<OptionDoc>& options) {
    std::string specs;
    for (const OptionDoc& option : options) {
        const std::vector<std::string> spellings = optionSpellings(option);
        std::string exclusion;
        std::string names;
        for (const std::string& spelling : spellings) {
            exclusion += (exclusion.empty() ? "" : " ") + spelling;
            names += (names.empty() ? "" : ",") + spelling;
        }
        std::string spec = option.repeatable ? "*" : "(" + exclusion + ")";
        if (spellings.size() > 1)
            spec = singleQuoted(spec) + "{" + names + "}";
        else
            spec = singleQuoted(spec + names);
        std::string rest;
        if (!option.valueName.empty() && !option.longNames.empty() && spellings.size() == 1)
            rest += "=";
        rest += "[" + explanation(option.description) + "]";
        if (!option.valueName.empty())
            rest += ":" + escaped(option.valueName, ":") + ":" + valueAction(option);
        specs += "        " + spec + singleQuoted(rest) + " \\\n";
    }
    return specs;
}

}  // namespace

std::string renderZshCompletion(const CommandDoc& program) {
    const std::string function = "_" + program.name;
    std::string commands;
    std::string commandArguments;
    for (const CommandDoc& command : program.subcommands) {
        commands += "            " + singleQuoted(specText(command.name) + ":" + command.description) + "\n";
        commandArguments += "        " + singleQuoted(command.name) + ")\n            _arguments \\\n" +
                            optionSpecs(command.options) + "                && return\n            ;;\n";
    }
    return "#compdef " + program.name + "\n# zsh completion for " + program.name +
           "; generated from its command table by scrollwise-cli-docs, do not edit.\n\n" + function +
           R"(() {
    local curcontext=$curcontext state line
    local -a commands
    _arguments -C \
)" + optionSpecs(program.options) +
           R"(        '1:command:->command' \
        '*::argument:->argument'
    case $state in
    command)
        commands=(
)" + commands +
           "        )\n        _describe -t commands " + singleQuoted(program.name + " command") +
           R"( commands
        ;;
    argument)
        case $words[1] in
)" + commandArguments +
           R"(        esac
        ;;
    esac
}

)" + function +
           " \"$@\"\n";
}

}  // namespace sw::clidocs
