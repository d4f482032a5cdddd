// The manual page and completions are generated from a CLI11 table; these tests feed a small table
// with every kind of option the generator distinguishes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "support/TestFiles.h"
#include "tools/cli-docs/BashCompletion.h"
#include "tools/cli-docs/CommandLineModel.h"
#include "tools/cli-docs/ManPage.h"

namespace sw::clidocs {
namespace {

struct SampleOptions {
    std::string format;
    std::string output;
    std::vector<std::string> channels;
    std::string token;
    bool reverse = false;
};

// A program shaped like scrollwise-cli: global --version, one subcommand with choices, a path,
// a repeatable option, an environment fallback, a flag and an option group.
std::unique_ptr<CLI::App> sampleApp(SampleOptions& o) {
    auto app = std::make_unique<CLI::App>(".hidden tool - does things", "tool");
    app->set_version_flag("--version", "tool 9.9");
    CLI::App* run = app->add_subcommand("run", "Run it");
    run->add_option("-f,--format", o.format, "Output format")->check(CLI::IsMember({"txt", "csv"}));
    run->add_option("-o,--output", o.output, "Output file")->check(CLI::ExistingFile);
    run->add_option("-c,--channel", o.channels, "Channel ID");
    run->add_option("--token", o.token, "Token")->envname("TOOL_TOKEN");
    CLI::Option_group* group = run->add_option_group("ordering");
    group->add_flag("--reverse", o.reverse, "Oldest last");
    app->add_subcommand("stop", "Stop it");
    return app;
}

const OptionDoc& optionNamed(const CommandDoc& command, const std::string& longName) {
    for (const OptionDoc& option : command.options)
        if (!option.longNames.empty() && option.longNames.front() == longName)
            return option;
    throw std::runtime_error("no option --" + longName);
}

TEST(CommandLineModelTest, ReadsEveryKindOfOption) {
    SampleOptions o;
    const CommandDoc program = describeCommandLine(*sampleApp(o));
    ASSERT_EQ(program.subcommands.size(), 2u);
    EXPECT_TRUE(optionNamed(program, "help").help);
    EXPECT_TRUE(optionNamed(program, "version").valueName.empty());

    const CommandDoc& run = program.subcommands[0];
    EXPECT_EQ(run.name, "run");
    const OptionDoc& format = optionNamed(run, "format");
    EXPECT_EQ(format.shortNames, std::vector<std::string>{"f"});
    EXPECT_EQ(format.valueName, "TEXT");
    EXPECT_EQ(format.choices, (std::vector<std::string>{"txt", "csv"}));
    EXPECT_FALSE(format.repeatable);
    EXPECT_TRUE(optionNamed(run, "output").pathValue);
    EXPECT_TRUE(optionNamed(run, "channel").repeatable);
    EXPECT_EQ(optionNamed(run, "token").environment, "TOOL_TOKEN");
    const OptionDoc& reverse = optionNamed(run, "reverse");  // from the option group
    EXPECT_TRUE(reverse.valueName.empty());
}

TEST(ManPageTest, DescribesCommandsOptionsAndEnvironmentInEscapedRoff) {
    SampleOptions o;
    const std::string page = renderManPage(describeCommandLine(*sampleApp(o)), "9.9");
    EXPECT_NE(page.find(".TH \"TOOL\" 1 \"\" \"tool 9.9\""), std::string::npos);
    // A leading dot would be read as a request, a bare hyphen as a hyphen rather than a minus.
    EXPECT_NE(page.find("tool \\- \\&.hidden tool \\- does things\n"), std::string::npos);
    EXPECT_NE(page.find(".SS \"tool run [options]\""), std::string::npos);
    EXPECT_NE(
        page.find("\\fB\\-f\\fR, \\fB\\-\\-format\\fR \\fITEXT\\fR\nOutput format.\nOne of: \\fBtxt\\fR "
                  "\\fBcsv\\fR."),
        std::string::npos);
    EXPECT_NE(page.find("\\fB\\-\\-reverse\\fR\nOldest last.\n"), std::string::npos);
    EXPECT_NE(
        page.find(".SH ENVIRONMENT\n.TP\n.B TOOL_TOKEN\nRead by \\fBtool run\\fR when \\fB\\-\\-token\\fR"),
        std::string::npos);
    // Help is listed once, for the program.
    EXPECT_EQ(page.find("\\fB\\-h\\fR"), page.rfind("\\fB\\-h\\fR"));
}

// Runs the completion function in bash for the words typed so far (the last one being completed),
// with the two bash-completion helpers it uses reduced to what they do.
std::string complete(const std::string& script, const std::string& words) {
    const sw::testing::TemporaryFolder folder("cli-docs");
    const std::filesystem::path file = folder / "complete.bash";
    std::ofstream(file) << "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD;"
                           " cur=${words[cword]}; prev=${words[cword-1]}; }\n"
                           "_filedir() { COMPREPLY=(FILES); }\n"
                        << script << "COMP_WORDS=(" << words << "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                        << "$(complete -p tool | awk '{ print $(NF - 1) }'); echo \"${COMPREPLY[*]}\"\n";
    std::string output;
    if (FILE* pipe = popen(("bash " + file.string()).c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        pclose(pipe);
    }
    return output;
}

TEST(BashCompletionTest, CompletesCommandsOptionsAndValues) {
    SampleOptions o;
    const std::string script = renderBashCompletion(describeCommandLine(*sampleApp(o)));
    struct Case {
        std::string words;
        std::string expected;
    };
    const Case cases[] = {
        {"tool ''", "run stop\n"},        {"tool r", "run\n"},
        {"tool --v", "--version\n"},      {"tool run --f", "--format\n"},
        {"tool run --re", "--reverse\n"}, {"tool run -f ''", "txt csv\n"},
        {"tool run --format c", "csv\n"}, {"tool run --output ''", "FILES\n"},
        {"tool run --token ''", "\n"},    {"tool stop --", "--help\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(complete(script, c.words), c.expected) << c.words;
}

}  // namespace
}  // namespace sw::clidocs
