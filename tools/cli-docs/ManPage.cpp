#include "tools/cli-docs/ManPage.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace sw::clidocs {
namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, no line read as a request.
std::string roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// "\fB\-p\fR, \fB\-\-port\fR \fIINT\fR"
std::string optionTerm(const OptionDoc& option) {
    std::string term;
    auto addName = [&term](const std::string& name) {
        if (!term.empty())
            term += ", ";
        term += "\\fB" + roff(name) + "\\fR";
    };
    for (const std::string& name : option.shortNames)
        addName("-" + name);
    for (const std::string& name : option.longNames)
        addName("--" + name);
    if (!option.valueName.empty())
        term += " \\fI" + roff(option.valueName) + "\\fR";
    return term;
}

// The table's descriptions are short phrases; the page adds sentences after them.
std::string sentence(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out.back() != '.' && out.back() != '!' && out.back() != '?')
        out += '.';
    return out;
}

std::string optionBody(const OptionDoc& option) {
    std::string body = roff(sentence(option.description));
    if (!option.choices.empty()) {
        body += "\nOne of:";
        for (const std::string& choice : option.choices)
            body += " \\fB" + roff(choice) + "\\fR";
        body += ".";
    }
    if (!option.environment.empty())
        body += "\nDefaults to the environment variable \\fB" + roff(option.environment) + "\\fR.";
    if (option.repeatable)
        body += "\nMay be given more than once.";
    return body;
}

// Help is listed once, among the program's own options.
void appendOptions(std::string& page, const std::vector<OptionDoc>& options, bool withHelp) {
    for (const OptionDoc& option : options) {
        if (withHelp || !option.help)
            page += ".TP\n" + optionTerm(option) + "\n" + optionBody(option) + "\n";
    }
}

void appendCommand(std::string& page, const std::string& prefix, const CommandDoc& command) {
    const std::string path = prefix + " " + command.name;
    page += ".SS \"" + roff(path) + " [options]\"\n";
    page += roff(command.description) + "\n";
    appendOptions(page, command.options, false);
    for (const CommandDoc& sub : command.subcommands)
        appendCommand(page, path, sub);
}

// A variable read by several commands (the token, say) is described once, naming them all.
struct EnvironmentUse {
    std::string variable;
    std::string option;
    std::vector<std::string> commands;
};

void collectEnvironment(const CommandDoc& command, const std::string& path,
                        std::vector<EnvironmentUse>& uses) {
    for (const OptionDoc& option : command.options) {
        if (option.environment.empty())
            continue;
        const std::string name =
            option.longNames.empty() ? "-" + option.shortNames.front() : "--" + option.longNames.front();
        auto use = std::find_if(uses.begin(), uses.end(), [&](const EnvironmentUse& u) {
            return u.variable == option.environment && u.option == name;
        });
        if (use == uses.end())
            use = uses.insert(uses.end(), EnvironmentUse{option.environment, name, {}});
        use->commands.push_back(path);
    }
    for (const CommandDoc& sub : command.subcommands)
        collectEnvironment(sub, path + " " + sub.name, uses);
}

std::string environmentSection(const std::vector<EnvironmentUse>& uses) {
    std::string section;
    for (const EnvironmentUse& use : uses) {
        std::string commands;
        for (std::size_t i = 0; i < use.commands.size(); ++i) {
            if (i > 0)
                commands += i + 1 == use.commands.size() ? " and " : ", ";
            commands += "\\fB" + roff(use.commands[i]) + "\\fR";
        }
        section += ".TP\n.B " + roff(use.variable) + "\nRead by " + commands + " when \\fB" +
                   roff(use.option) + "\\fR is not given.\n";
    }
    return section;
}

}  // namespace

std::string renderManPage(const CommandDoc& program, std::string_view version) {
    const std::string name = roff(program.name);
    std::string page =
        ".\\\" Generated from the program's command table by scrollwise-cli-docs; do not edit.\n";
    page += ".TH \"" + roff(upper(program.name)) + "\" 1 \"\" \"" + name + " " + roff(version) +
            "\" \"User Commands\"\n";
    // Ragged right and unhyphenated: addresses and option names in descriptions stay whole.
    page += ".ad l\n.nh\n";
    page += ".SH NAME\n" + name + " \\- " + roff(program.description) + "\n";
    page += ".SH SYNOPSIS\n";
    page += ".B " + name + "\n.I command\n.RI [ options ]\n";
    page += ".SH DESCRIPTION\n" + roff(program.description) + ".\n";
    page += "Every command takes \\fB\\-\\-help\\fR to list its own options.\n";
    page += ".SH OPTIONS\n";
    appendOptions(page, program.options, true);
    page += ".SH COMMANDS\n";
    for (const CommandDoc& command : program.subcommands)
        appendCommand(page, program.name, command);

    std::vector<EnvironmentUse> environment;
    collectEnvironment(program, program.name, environment);
    if (!environment.empty())
        page += ".SH ENVIRONMENT\n" + environmentSection(environment);

    page +=
        ".SH EXIT STATUS\n"
        ".TP\n.B 0\nThe command succeeded.\n"
        ".TP\n.B 1\nThe command failed (for an export: at least one channel failed).\n"
        ".TP\n.B 2\nThe command line was wrong.\n";
    page +=
        ".SH FILES\n"
        ".TP\n.I ~/.config/com.scrollwise.desktop/settings.json\n"
        "Settings shared with the desktop program (under \\fB$XDG_CONFIG_HOME\\fR when set).\n"
        ".TP\n.I ~/.config/com.scrollwise.desktop/secrets.json\n"
        "The saved Discord token where no system credential store is used, readable only by its owner.\n"
        ".TP\n.I ~/.local/state/com.scrollwise.desktop/logs/scrollwise.log\n"
        "The application log (under \\fB$XDG_STATE_HOME\\fR when set).\n";
    return page;
}

}  // namespace sw::clidocs
