/*
 * Runs download_to_file. The body is streamed chunk by chunk into an AtomicFile beside the target.
 * The file is committed only when the request succeeded with a 2xx status, so a refused or broken
 * download leaves any earlier file in place. Write failures stop the transfer through the chunk
 * callback.
 */
#include "app/DownloadCommand.h"

#include "app/AtomicFile.h"
#include "app/FileCommands.h"
#include "app/HttpReasonPhrases.h"
#include "app/PathExpansion.h"
#include "app/PathText.h"
#include "app/UserFolders.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// E.g. 404 becomes "404" followed by its standard phrase, while a code the table has no phrase for
// gets "<unknown status code>" after the number.
std::string statusText(int status) {
    const std::string_view phrase = standardReasonPhrase(status);
    return std::to_string(status) + " " +
           (phrase.empty() ? std::string("<unknown status code>") : std::string(phrase));
}

CommandResult downloadToFile(const net::HttpClient& http, const json::object& args) {
    const std::string url(args.at("url").as_string());
    const fs::path path = expandUserPath(args.at("path").as_string(), UserFolders::fromSystem());
    if (auto error = createParentFolder(path))
        return CommandResult::failure(*error);
    auto writeFailure = [&](const std::error_code& error) {
        return CommandResult::failure(messages::Message(
            "host.writeFileFailed", {{"path", pathToText(path)}, {"detail", error.message()}}));
    };
    if (!isUsableSystemPath(path))
        return writeFailure(std::make_error_code(std::errc::invalid_argument));

    AtomicFile file(path);
    bool opened = false;
    std::error_code fileError;
    // The file is opened lazily, on the first chunk or after the response when the body is empty,
    // so a request that fails before any data creates no temporary file; a failed open is
    // remembered and not retried.
    auto ensureOpen = [&] {
        if (!opened && !fileError) {
            fileError = file.open();
            opened = !fileError;
        }
        return opened;
    };
    net::HttpRequest request;
    request.url = url;
    // A large file on a slow line may take any time, as long as it keeps arriving.
    request.stallLimit = net::StallLimit{};
    const net::HttpResult result = http.perform(request, [&](std::string_view chunk) {
        if (!ensureOpen())
            return false;
        fileError = file.write(chunk);
        // Returning false aborts the transfer; the write error is kept so that the outcome below
        // reports it instead of the abort.
        return !fileError;
    });

    if (!result.ok()) {
        // An abort with a file error was caused by the callback, so it is reported as a write
        // failure, not as a download failure.
        if (result.errorKind == net::HttpErrorKind::Aborted && fileError)
            return writeFailure(fileError);
        if (result.errorKind == net::HttpErrorKind::BodyRead)
            return CommandResult::failure(
                messages::Message("host.downloadReadFailed", {{"url", url}, {"detail", result.error}}));
        return CommandResult::failure(
            messages::Message("host.downloadFailed", {{"url", url}, {"detail", result.error}}));
    }
    const int status = result.response->status;
    if (status < 200 || status > 299)
        return CommandResult::failure(
            messages::Message("host.downloadRefused", {{"url", url}, {"status", statusText(status)}}));
    if (!ensureOpen())
        return writeFailure(fileError);
    if (auto error = file.commit())
        return writeFailure(error);
    return CommandResult::success(json::string(pathToText(path)));
}

}  // namespace

void registerDownloadCommand(CommandTable& table, const AppServices& services) {
    const net::HttpClient& http = services.http;
    table.add("download_to_file", {{"url", ArgType::String}, {"path", ArgType::String}},
              [&http](const json::object& args) { return downloadToFile(http, args); });
}

}  // namespace sw::app
