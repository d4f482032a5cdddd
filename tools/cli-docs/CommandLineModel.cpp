#include "tools/cli-docs/CommandLineModel.h"

#include <algorithm>

namespace sw::clidocs {
namespace {

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// CLI11 names an option's value "TYPE:check:check", where a membership check reads "{a,b,c}"
// and the file and folder checks read "FILE", "DIR" or "PATH(existing)".
void readValueType(const CLI::Option& option, OptionDoc& doc) {
    const std::vector<std::string> parts = splitOn(option.get_type_name(), ':');
    doc.valueName = parts.front().empty() ? "VALUE" : parts.front();
    for (const std::string& part : parts) {
        if (part.size() >= 2 && part.front() == '{' && part.back() == '}')
            doc.choices = splitOn(part.substr(1, part.size() - 2), ',');
        if (part == "FILE" || part == "DIR" || part.starts_with("PATH"))
            doc.pathValue = true;
    }
}

OptionDoc describeOption(const CLI::Option& option, const CLI::Option* help) {
    OptionDoc doc;
    doc.help = &option == help;
    doc.shortNames = option.get_snames();
    doc.longNames = option.get_lnames();
    doc.description = option.get_description();
    doc.environment = option.get_envname();
    // A flag expects no value.
    if (option.get_expected_max() > 0)
        readValueType(option, doc);
    doc.repeatable =
        option.get_expected_max() > 1 || option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
    return doc;
}

// Option groups are unnamed sub-apps in CLI11; their options belong to the command around them.
// A group inherits a help flag of its own, which is never offered on the command line.
void collectOptions(const CLI::App& app, const CLI::Option* help, std::vector<OptionDoc>& options) {
    const bool isGroup = app.get_name().empty();
    for (const CLI::Option* option : app.get_options()) {
        const bool unnamed = option->get_snames().empty() && option->get_lnames().empty();
        if (!option->get_positional() && !unnamed && !(isGroup && option == app.get_help_ptr()))
            options.push_back(describeOption(*option, help));
    }
    for (const CLI::App* group :
         app.get_subcommands([](const CLI::App* sub) { return sub->get_name().empty(); }))
        collectOptions(*group, help, options);
}

}  // namespace

CommandDoc describeCommandLine(const CLI::App& app) {
    CommandDoc doc;
    doc.name = app.get_name();
    doc.description = app.get_description();
    collectOptions(app, app.get_help_ptr(), doc.options);
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); }))
        doc.subcommands.push_back(describeCommandLine(*sub));
    return doc;
}

}  // namespace sw::clidocs
