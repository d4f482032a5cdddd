#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace sw::clidocs {

// One option of a command, as the documentation needs it.
struct OptionDoc {
    std::vector<std::string> shortNames;  // "p" for -p
    std::vector<std::string> longNames;   // "port" for --port
    std::string description;
    std::string valueName;             // "INT", "TEXT"; empty for a flag
    std::vector<std::string> choices;  // the accepted values when the option checks them
    std::string environment;           // the variable read when the option is absent
    bool repeatable = false;           // may be given more than once
    bool pathValue = false;            // the value names a file or folder
    bool help = false;                 // -h/--help, which every command has
};

// One command (the program itself or a subcommand) with its options, in declaration order.
struct CommandDoc {
    std::string name;
    std::string description;
    std::vector<OptionDoc> options;
    std::vector<CommandDoc> subcommands;
};

// Reads a CLI11 command table, including options declared in option groups.
CommandDoc describeCommandLine(const CLI::App& app);

}  // namespace sw::clidocs
