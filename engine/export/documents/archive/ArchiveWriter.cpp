/*
 * Implements the archive format on top of archive::ArchiveStore. One ArchiveFile per output opens
 * the store, and each channel's job gets an ArchiveWriter that shares it. The writer records the
 * guild and channel in begin, then buffers each message with its raw JSON and its author's member.
 * In pageFinished it hands the whole buffer to the store and empties it. answered passes the other
 * read objects straight through. begin must come before message, because message stamps each
 * record with the guild id that begin set.
 */
#include "engine/export/documents/archive/ArchiveWriter.h"

#include <vector>

#include "engine/archive/ArchiveStore.h"

namespace sw::exporter {

namespace {

archive::ArchivedGuild archivedGuild(const ExportContext& context) {
    archive::ArchivedGuild guild;
    if (context.guild) {
        guild.id = context.guild->id;
        guild.name = context.guild->name;
        guild.iconUrl = context.guild->iconUrl;
        // An absent roles map leaves the stored guild with no roles.
        if (const RolesMap* roles = context.rolesMap()) {
            for (const auto& [id, role] : *roles) {
                guild.roles.push_back(role);
            }
        }
    } else {
        // A guild that refused to be read: its channel is exported as a direct message is.
        guild.id = context.channel.guild_id.value_or("0");
    }
    return guild;
}

archive::ArchivedChannel archivedChannel(const ExportContext& context, const std::string& guildId) {
    const ExportChannel& channel = context.channel;
    // A channel without a name is stored under its id.
    return {channel.id,
            guildId,
            channel.parent_id,
            channel.type,
            channel.name.value_or(channel.id),
            channel.categoryName,
            channel.position,
            channel.topic};
}

class ArchiveWriter final : public MessageStore {
  public:
    explicit ArchiveWriter(std::shared_ptr<archive::ArchiveStore> store) : store_(std::move(store)) {}

    void answered(const std::vector<archive::ArchivedObject>& objects) override {
        store_->writeObjects(objects);
    }

    void begin(const ExportContext& context) override {
        const archive::ArchivedGuild guild = archivedGuild(context);
        guildId_ = guild.id;
        store_->writeChannel(guild, archivedChannel(context, guildId_));
    }

    void message(const ExportContext& context, const model::Message& message) override {
        archive::ArchivedMessage& archived = page_.emplace_back();
        archived.message = message;
        // The raw JSON goes into its own field and is cleared from the copied message, so it is
        // stored once.
        archived.json = message.json;
        archived.message.json.clear();
        archived.channelId = context.channel.id;
        archived.guildId = guildId_;
        // The member comes from context.memberOf, given the member the message carried. With no
        // author, or no member found, the record has none.
        if (message.author) {
            if (const model::Member* member =
                    context.memberOf(message.author->id, message.member ? &*message.member : nullptr)) {
                archived.authorMember = *member;
            }
        }
    }

    void pageFinished() override {
        // Only this call hands buffered messages to the store. Clearing afterwards makes each page
        // hold just its own messages.
        store_->writePage(page_);
        page_.clear();
    }

  private:
    std::shared_ptr<archive::ArchiveStore> store_;
    std::string guildId_;
    std::vector<archive::ArchivedMessage> page_;
};

class ArchiveFile final : public MessageStoreFile {
  public:
    // The store is opened once here and shared by every writer this file hands out.
    explicit ArchiveFile(const std::filesystem::path& file)
        : MessageStoreFile(file), store_(std::make_shared<archive::ArchiveStore>(file)) {}

    std::unique_ptr<MessageStore> writer() override { return std::make_unique<ArchiveWriter>(store_); }

    std::string newestMessageId(const std::string& channelId) override {
        // A channel the store holds nothing of gives "".
        return store_->newestMessageId(channelId).value_or("");
    }

  private:
    std::shared_ptr<archive::ArchiveStore> store_;
};

}  // namespace

std::shared_ptr<MessageStoreFile> openArchiveFile(const std::filesystem::path& file) {
    return std::make_shared<ArchiveFile>(file);
}

}  // namespace sw::exporter
