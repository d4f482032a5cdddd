/*
 * Registers export_run, export_state and export_cancel. export_run and export_cancel share one
 * SingleRun, so only one export runs and a cancel reaches its cancellation. A run parses the
 * page's options with exportOptionsFromJson, runs the exporter with the shared API context, and
 * throttles its progress through ProgressEvents. Its result goes through answerRun, which logs
 * each warning and error before converting the result with toJson. Options that cannot be parsed
 * are answered as a result holding that one error, not as a failed command.
 */
#include "app/commands/ExportCommands.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "app/LogFile.h"
#include "app/UserFolders.h"
#include "app/commands/ExportOptionsFromJson.h"
#include "app/commands/SingleRun.h"
#include "engine/discord/ApiContext.h"
#include "engine/export/state/OutputFolderState.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageJson.h"

namespace sw::app {

namespace json = boost::json;

namespace {

json::array strings(const std::vector<std::string>& values) {
    json::array array;
    for (const std::string& value : values) {
        array.emplace_back(value);
    }
    return array;
}

// The messages in their first words, for readers of the plain texts.
json::array asWrittenTexts(const std::vector<messages::Message>& values) {
    json::array array;
    for (const messages::Message& value : values) {
        array.emplace_back(messages::asWritten(value));
    }
    return array;
}

// The messages as catalogue entries, which the page words in its language.
json::array entries(const std::vector<messages::Message>& values) {
    json::array array;
    for (const messages::Message& value : values) {
        array.emplace_back(messages::messageToJson(value));
    }
    return array;
}

// The run's answer to the page. Its warnings and errors are also recorded in the application log,
// each as its id and reference text.
CommandResult answerRun(const exporter::ExportResult& result) {
    // The user folders are read from the system on each answer, to find the application log.
    const UserFolders folders = UserFolders::fromSystem();
    for (const messages::Message& warning : result.warnings) {
        LogFile::appendApplicationLine(folders, "warning", messages::logText(warning));
    }
    for (const messages::Message& error : result.errors) {
        LogFile::appendApplicationLine(folders, "error", messages::logText(error));
    }
    return CommandResult::success(toJson(result));
}

// Forwards progress to the page no more often than a smooth bar needs, and always when a
// channel finishes.
class ProgressEvents {
  public:
    explicit ProgressEvents(EventSink& events) : events_(events) {}

    // The time check and the update of last_ happen under the mutex; the emit happens outside it.
    void report(const exporter::ExportProgress& progress) {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            // A finished channel always passes. Otherwise the report passes only when 100 ms have
            // passed since the last forwarded one, e.g. reports at 0, 30 and 110 ms forward at 0
            // and 110.
            if (!progress.channelFinished && now - last_ < INTERVAL) {
                return;
            }
            last_ = now;
        }
        events_.emit(EXPORT_PROGRESS_EVENT,
                     json::object{{"percent", progress.percent},
                                  {"label", messages::asWritten(progress.label)},
                                  {"labelEntry", messages::messageToJson(progress.label)}});
    }

  private:
    static constexpr std::chrono::milliseconds INTERVAL{100};
    EventSink& events_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

json::object toJson(const exporter::ExportResult& result) {
    json::array results;
    for (const exporter::ChannelResult& channel : result.results) {
        json::array formats;
        for (const exporter::FormatFiles& format : channel.formats) {
            // Each format is written by its label from the format table, not by its id.
            formats.push_back(json::object{{"format", exporter::documentFormat(format.format).label},
                                           {"filePaths", strings(format.filePaths)}});
        }
        results.push_back(json::object{{"channelId", channel.channelId},
                                       {"channelName", channel.channelName},
                                       {"filePath", channel.filePath},
                                       {"filePaths", strings(channel.filePaths)},
                                       {"count", channel.count},
                                       {"formats", std::move(formats)}});
    }
    return json::object{{"files", strings(result.files)},
                        {"count", result.count},
                        {"results", std::move(results)},
                        {"warnings", asWrittenTexts(result.warnings)},
                        {"warningEntries", entries(result.warnings)},
                        {"errors", asWrittenTexts(result.errors)},
                        {"errorEntries", entries(result.errors)},
                        {"cancelled", !result.cancelled.empty()},
                        {"cancelledChannels", strings(result.cancelled)},
                        {"upToDate", strings(result.upToDate)}};
}

void registerExportCommands(CommandTable& table, const AppServices& services,
                            std::shared_ptr<const discord::ApiContext> api) {
    auto session = std::make_shared<SingleRun>();
    EventSink& events = services.events;

    table.add(
        "export_run", {{"options", ArgType::Object}}, [api, session, &events](const json::object& args) {
            // Null means another export holds the run.
            const std::shared_ptr<discord::Cancellation> cancellation = session->begin();
            if (!cancellation) {
                return CommandResult::failure(messages::Message("export.alreadyRunning"));
            }
            // Ends the run on every return, so the next export_run can begin.
            const SingleRun::Scope endOfRun{*session};
            const BridgeExportOptions options = exportOptionsFromJson(args.at("options").get_object());
            // Refused options still go through answerRun, so the error is logged and reaches the
            // page in the usual result shape.
            if (options.error) {
                exporter::ExportResult refused;
                refused.errors.push_back(*options.error);
                return answerRun(refused);
            }
            ProgressEvents progress(events);
            // The exporter gets the shared context and the run's cancellation, which export_cancel
            // triggers through the same SingleRun.
            const exporter::ExportResult result =
                exporter::runExport(options.options, {api, cancellation.get()},
                                    [&progress](const exporter::ExportProgress& p) { progress.report(p); });
            return answerRun(result);
        });
    table.add("export_state", {{"outputPath", ArgType::String}}, [](const json::object& args) {
        const exporter::OutputFolderState state =
            exporter::inspectOutputFolder(std::string_view(args.at("outputPath").get_string()));
        return CommandResult::success(json::object{{"folder", state.folder},
                                                   {"unfinished", strings(state.unfinished)},
                                                   {"recorded", state.recorded}});
    });
    // Answers success whether or not an export was running.
    table.add("export_cancel", {}, [session](const json::object&) {
        session->cancel();
        return CommandResult::success();
    });
}

}  // namespace sw::app
