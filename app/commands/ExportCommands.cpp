#include "app/commands/ExportCommands.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "engine/discord/ApiContext.h"
#include "engine/export/state/OutputFolderState.h"

namespace sw::app {

namespace json = boost::json;

namespace {

std::string text(const json::object& object, std::string_view key, std::string fallback = {}) {
    const json::value* value = object.if_contains(key);
    return value != nullptr && value->is_string() ? std::string(value->get_string()) : fallback;
}

bool flag(const json::object& object, std::string_view key, bool fallback = false) {
    const json::value* value = object.if_contains(key);
    return value != nullptr && value->is_bool() ? value->get_bool() : fallback;
}

std::vector<discord::ChannelRecord> channels(const json::object& object, std::string_view key) {
    std::vector<discord::ChannelRecord> records;
    if (const json::value* value = object.if_contains(key); value != nullptr && value->is_array()) {
        for (const json::value& entry : value->get_array()) {
            if (std::optional<discord::ChannelRecord> record = discord::channelRecordFromJson(entry)) {
                records.push_back(std::move(*record));
            }
        }
    }
    return records;
}

// The texts of an array; the entries that are not texts are left out.
std::vector<std::string> texts(const json::object& object, std::string_view key) {
    std::vector<std::string> values;
    if (const json::value* value = object.if_contains(key); value != nullptr && value->is_array()) {
        for (const json::value& entry : value->get_array()) {
            if (entry.is_string()) {
                values.emplace_back(entry.get_string());
            }
        }
    }
    return values;
}

int parallelLimit(const json::object& object) {
    const json::value* value = object.if_contains("parallelLimit");
    if (value == nullptr || value->is_null()) {
        return 4;  // the setting's default
    }
    if (value->is_number()) {
        return exporter::normalizeParallelLimit(value->to_number<double>());
    }
    if (value->is_string()) {
        return exporter::normalizeParallelLimit(std::string_view(value->get_string()));
    }
    return 1;
}

json::array strings(const std::vector<std::string>& values) {
    json::array array;
    for (const std::string& value : values) {
        array.emplace_back(value);
    }
    return array;
}

// Forwards progress to the page no more often than a smooth bar needs, and always when a
// channel finishes.
class ProgressEvents {
  public:
    explicit ProgressEvents(EventSink& events) : events_(events) {}

    void report(const exporter::ExportProgress& progress) {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            if (!progress.channelFinished && now - last_ < INTERVAL) {
                return;
            }
            last_ = now;
        }
        events_.emit(EXPORT_PROGRESS_EVENT,
                     json::object{{"percent", progress.percent}, {"label", progress.label}});
    }

  private:
    static constexpr std::chrono::milliseconds INTERVAL{100};
    EventSink& events_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_{};
};

// The one export that may run, and the signal that stops it.
class ExportSession {
  public:
    std::shared_ptr<discord::Cancellation> begin() {
        std::lock_guard lock(mutex_);
        if (running_) {
            return nullptr;
        }
        running_ = std::make_shared<discord::Cancellation>();
        return running_;
    }
    void end() {
        std::lock_guard lock(mutex_);
        running_.reset();
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        if (running_) {
            running_->cancel();
        }
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<discord::Cancellation> running_;
};

}  // namespace

exporter::ExportOptions exportOptionsFromJson(const json::object& options) {
    exporter::ExportOptions o;
    o.token = text(options, "token");
    o.tokenType = text(options, "tokenType", "user");
    o.allChannels = channels(options, "allChannels");
    o.selectedChannels = channels(options, "selectedChannels");
    o.format = text(options, "format", "Text");
    o.formats = texts(options, "formats");
    o.outputPath = text(options, "outputPath");
    o.after = text(options, "after");
    o.before = text(options, "before");
    o.locale = text(options, "locale");
    o.reverseOrder = flag(options, "reverseOrder");
    o.formatMarkdown = flag(options, "formatMarkdown");
    o.messageFilter = text(options, "messageFilter");
    o.partitionMode = text(options, "partitionMode", "none");
    o.partitionValue = text(options, "partitionValue");
    o.utcNormalization = flag(options, "utcNormalization");
    o.rateLimit = text(options, "rateLimit", "Optimal");
    o.downloadAssets = flag(options, "downloadAssets");
    o.reuseAssets = flag(options, "reuseAssets");
    o.assetsDirPath = text(options, "assetsDirPath");
    o.threadInclusionMode = text(options, "threadInclusionMode", "None");
    o.parallelLimit = parallelLimit(options);
    o.sync = flag(options, "sync");
    o.resume = flag(options, "resume");
    if (const json::value* scope = options.if_contains("scope"); scope != nullptr && scope->is_object()) {
        const json::object& s = scope->get_object();
        o.scope.scope = text(s, "scope", "channels");
        if (const std::string guildId = text(s, "guildId"); !guildId.empty()) {
            o.scope.guildId = guildId;
        }
        o.scope.includeGuilds = flag(s, "includeGuilds", true);
        o.scope.includeDms = flag(s, "includeDms", true);
        o.scope.includeVoice = flag(s, "includeVoice", false);
        o.scope.manualChannelIds = text(s, "manualChannelIds");
    }
    return o;
}

json::object toJson(const exporter::ExportResult& result) {
    json::array results;
    for (const exporter::ChannelResult& channel : result.results) {
        json::array formats;
        for (const exporter::FormatFiles& format : channel.formats) {
            formats.push_back(
                json::object{{"format", format.format}, {"filePaths", strings(format.filePaths)}});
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
                        {"warnings", strings(result.warnings)},
                        {"errors", strings(result.errors)},
                        {"cancelled", !result.cancelled.empty()},
                        {"cancelledChannels", strings(result.cancelled)},
                        {"upToDate", strings(result.upToDate)}};
}

void registerExportCommands(CommandTable& table, const AppServices& services,
                            std::shared_ptr<const discord::ApiContext> api) {
    auto session = std::make_shared<ExportSession>();
    EventSink& events = services.events;

    table.add("export_run", {{"options", ArgType::Object}},
              [api, session, &events](const json::object& args) {
                  const std::shared_ptr<discord::Cancellation> cancellation = session->begin();
                  if (!cancellation) {
                      return CommandResult::failure(std::string(EXPORT_ALREADY_RUNNING));
                  }
                  struct EndOfRun {
                      ExportSession& session;
                      ~EndOfRun() { session.end(); }
                  } endOfRun{*session};
                  ProgressEvents progress(events);
                  const exporter::ExportResult result = exporter::runExport(
                      exportOptionsFromJson(args.at("options").get_object()), {api, cancellation.get()},
                      [&progress](const exporter::ExportProgress& p) { progress.report(p); });
                  return CommandResult::success(toJson(result));
              });
    table.add("export_state", {{"outputPath", ArgType::String}}, [](const json::object& args) {
        const exporter::OutputFolderState state =
            exporter::inspectOutputFolder(std::string_view(args.at("outputPath").get_string()));
        return CommandResult::success(json::object{{"folder", state.folder},
                                                   {"unfinished", strings(state.unfinished)},
                                                   {"recorded", state.recorded}});
    });
    table.add("export_cancel", {}, [session](const json::object&) {
        session->cancel();
        return CommandResult::success();
    });
}

}  // namespace sw::app
