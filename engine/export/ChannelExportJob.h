#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/discord/ApiContext.h"
#include "engine/discord/Cancellation.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/TokenKind.h"
#include "engine/export/ExportContext.h"
#include "engine/export/SharedReads.h"
#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/lookups/MemberCache.h"
#include "engine/export/lookups/MemberGateway.h"
#include "engine/export/source/MessageSource.h"
#include "engine/files/StagedFile.h"
#include "engine/messages/Message.h"

namespace sw::exporter {

// What one channel's export is asked to do.
struct ChannelJobParams {
    std::string token;
    discord::TokenKind tokenKind = discord::TokenKind::User;
    discord::RateLimitPreference rateLimit = discord::RateLimitPreference::Optimal;
    std::string channelId;
    std::string after;   // "YYYY/MM/DD HH:MM:SS", local time
    std::string before;  // the same form
    // The documents rendered from one fetch, in this order (formats kept in a store come as
    // JobEnvironment::stores).
    std::vector<FormatId> formats = {FormatId::Text};
    std::string locale;  // "" means "en-US"
    bool utcNormalization = false;
    bool reverseOrder = false;
    bool formatMarkdown = false;
    bool csvForSpreadsheets = false;
    std::string messageFilter;
    std::string archiveSiteRoot;  // see ExportOptions
    std::string partitionLimit;   // "", a message count or a size such as "10mb"
    bool downloadAssets = false;
    AssetResolver resolveAssetUrl;  // used only with downloadAssets
    // When HTML and other formats are rendered together: resolveAssetUrl answers the plain form,
    // and this turns each answer into the HTML form (see htmlAssetText), so media are fetched once.
    AssetTextConverter htmlAssetText;
};

// One finished document: its file name and its complete content in a staged file that the
// caller renames into place (or drops, which deletes it).
struct JobDocument {
    FormatId format = FormatId::Text;
    std::string fileName;
    std::uint64_t messageCount = 0;
    std::unique_ptr<files::StagedFile> file;
};

// Where a job continues an earlier export of its channel (sync and resume).
struct JobContinuation {
    std::string cursorMessageId;      // page on from just beyond this message; "": from the bound
    std::size_t firstPartNumber = 1;  // above 1 every part is numbered, and an empty one is not kept
    std::string baseName;             // the document name whose parts are written; "": the job's own
    bool stopAtNewest =
        false;  // end at the newest message seen at the start; later ones wait for the next sync
};

// Follows a job's documents as they are written, so that they can be published part by part and
// a killed run resumed.
class JobOutputObserver {
  public:
    virtual ~JobOutputObserver() = default;
    // Once the job knows its own document name, before any message is read.
    virtual JobContinuation begin(const std::string& ownBaseName) = 0;
    // A part's staged file was created.
    virtual void partOpened(const std::filesystem::path& temporary) = 0;
    // A part that is not the job's last is complete: the observer takes it over. lastMessageId is
    // the last message it holds, where a resume goes on from.
    virtual void partFinished(JobDocument document, const std::string& lastMessageId) = 0;
};

// A store the job writes beside its documents (see MessageStore), and what its format reads.
struct JobStore {
    FormatReads reads;
    MessageStore* store = nullptr;
    // A sync or resume: page on from just beyond this message ("": from the bound), and end at the
    // newest message seen at the start.
    std::string continueAfter;
};

// Where the job runs: the Discord connection, the run's stop signal, and the folder its
// documents are written into (under temporary names) until the caller publishes them.
struct JobEnvironment {
    std::shared_ptr<const discord::ApiContext> api;
    const discord::Cancellation* cancellation = nullptr;
    std::filesystem::path stagingDirectory;
    // One per format, in the order of the formats; none: every part is returned at the end.
    std::vector<JobOutputObserver*> observers = {};
    // The members the jobs of one run share; none: the job reads members for itself alone.
    std::shared_ptr<MemberCache> memberCache = nullptr;
    std::vector<JobStore> stores = {};
    // The run's gateway connection for members from Discord; none: members are read one by one.
    std::shared_ptr<MemberGateway> memberGateway = nullptr;
    // Where the job reads; none: Discord, through `api` with the params' token.
    std::shared_ptr<const MessageSource> source = nullptr;
};

struct ChannelJobResult {
    // Per format in the order asked for: one document, or every part in order; none after an error.
    std::vector<JobDocument> documents;
    std::uint64_t totalMessages = 0;  // rendered, after filtering
    std::string newestMessageId;      // the newest message read, filtered out or not
    std::optional<messages::Message> error;
    bool cancelled = false;
};

// Once per page: the fraction done, from 0 to 1, and the messages written so far.
using JobProgress = std::function<void(double fraction, std::uint64_t messagesWritten)>;

// Exports one channel, thread or direct message. Never raises: every failure is the result's
// error, and then nothing of the job stays on disk. Memory stays bounded by one page of messages
// and the job's lookup caches whatever the size of the channel.
// `sharedReads`, when given, is shared by the jobs of one run (see SharedReads).
ChannelJobResult startExportJob(const ChannelJobParams& params, const JobEnvironment& environment,
                                const JobProgress& onProgress = {},
                                std::shared_ptr<SharedReads> sharedReads = nullptr);

}  // namespace sw::exporter
