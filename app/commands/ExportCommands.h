#pragma once

#include <boost/json.hpp>
#include <memory>

#include "app/AppServices.h"
#include "app/CommandTable.h"
#include "engine/discord/ApiContext.h"
#include "engine/export/ExportRunner.h"

namespace sw::app {

// export_run {options}: runs one export with the runner's options record and answers its result
// record ({files, count, results, warnings, errors, cancelled, cancelledChannels, upToDate}). Options may
// name several formats (`formats`, a list of format names, which wins over `format`); each channel
// result then lists its files per format too (`formats`: [{format, filePaths}]). The options `sync`
// and `resume` add to an earlier export in the output folder. Progress goes
// to the page as "export_progress" events {percent, label}, a few times a second at most.
// One export runs at a time. The run's warnings and errors also go to the application log.
// export_cancel {}: stops the running export at its next request or wait; the channels already
// finished stay, unfinished files are removed.
// export_state {outputPath}: what earlier runs left in the folder the path names ({folder,
// unfinished: channel names of a stopped run, recorded: outputs recorded}), so the page can offer
// to resume.
// `api` is the process's one Discord context, shared with the Discord commands.
void registerExportCommands(CommandTable& table, const AppServices& services,
                            std::shared_ptr<const discord::ApiContext> api);

inline constexpr std::string_view EXPORT_PROGRESS_EVENT = "export_progress";

boost::json::object toJson(const exporter::ExportResult& result);

}  // namespace sw::app
