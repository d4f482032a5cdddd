// scrollwise-cli-docs: writes the manual page and the shell completions of scrollwise-cli from the
// same command table the program parses with.
//   scrollwise-cli-docs OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/AppInfo.h"
#include "cli/CommandLine.h"
#include "tools/cli-docs/BashCompletion.h"
#include "tools/cli-docs/ManPage.h"
#include "tools/cli-docs/ZshCompletion.h"

namespace {

// Opens in binary mode so the text is written byte for byte with no newline translation, and
// truncates any earlier file. The stream is closed before it is checked, so a failure while
// flushing on close also counts as a failed write.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "scrollwise-cli-docs: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Builds the same CLI::App that scrollwise-cli parses with, turns it into a CommandDoc, and writes
// three files into the folder: NAME.1, NAME for bash and _NAME for zsh. Returns 2 on a wrong
// argument count and 1 when a write fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: scrollwise-cli-docs OUTPUT_FOLDER\n";
        return 2;
    }
    CLI::App app;
    int status = 0;
    sw::cli::buildCommandLine(app, status);
    const sw::clidocs::CommandDoc program = sw::clidocs::describeCommandLine(app);

    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error from create_directories is not checked here. A folder that cannot be made shows up
    // as a failed write below.
    std::filesystem::create_directories(folder, error);
    // The && chain stops at the first failed write, so the files after it are not written.
    const bool written = writeFile(folder / (program.name + ".1"),
                                   sw::clidocs::renderManPage(program, sw::app::APP_VERSION)) &&
                         writeFile(folder / program.name, sw::clidocs::renderBashCompletion(program)) &&
                         writeFile(folder / ("_" + program.name), sw::clidocs::renderZshCompletion(program));
    return written ? 0 : 1;
}
