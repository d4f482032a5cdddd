/*
 * Lists the export formats for the formats subcommand, in the order of the engine's
 * DOCUMENT_FORMATS table, either as tab-separated lines or as one JSON array. addFormatsCommand
 * registers the subcommand and its --json flag; its callback runs printFormats and records status
 * 0.
 */
#include "cli/FormatsCommand.h"

#include <boost/json.hpp>
#include <iostream>
#include <memory>

#include "engine/export/documents/DocumentFormats.h"

namespace sw::cli {
namespace {

// Both branches walk the same table in the same order and cast the id enum to int, so the plain
// and JSON outputs carry the same numbers.
void printFormats(bool asJson) {
    if (asJson) {
        boost::json::array formats;
        for (const exporter::DocumentFormat& format : exporter::DOCUMENT_FORMATS) {
            formats.push_back(boost::json::object{{"id", static_cast<int>(format.id)},
                                                  {"label", format.label},
                                                  {"word", format.word},
                                                  {"extension", format.extension}});
        }
        std::cout << boost::json::serialize(formats) << "\n";
        return;
    }
    for (const exporter::DocumentFormat& format : exporter::DOCUMENT_FORMATS) {
        std::cout << static_cast<int>(format.id) << "\t" << format.word << "\t" << format.extension << "\t"
                  << format.label << "\n";
    }
}

}  // namespace

void addFormatsCommand(CLI::App& app, int& status) {
    // Kept on the heap because CLI11 writes the flag into this bool after the function returns;
    // the callback's copy of the pointer keeps it alive.
    auto asJson = std::make_shared<bool>(false);
    CLI::App* command =
        app.add_subcommand("formats", "list the export formats (id, word for -f, extension, label)");
    command->add_flag("--json", *asJson, "print one JSON array of {id, label, word, extension}");
    command->callback([asJson, &status] {
        printFormats(*asJson);
        status = 0;
    });
}

}  // namespace sw::cli
