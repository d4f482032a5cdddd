/*
 * Caches each folder's state file in memory the first time it is touched, and serializes all
 * access through one mutex. Lookups answer from that cache, while record and forget change the
 * cached document and rewrite the file at once. A state file from a newer version is never
 * written, and an unreadable one is renamed aside before the first write replaces it, so the
 * damaged file survives.
 */
#include "engine/export/state/ExportStateStore.h"

#include <filesystem>
#include <fstream>

#include "engine/files/StagedFile.h"

namespace sw::exporter {

namespace fs = std::filesystem;

namespace {

// A state file records a few hundred bytes per output; anything this large is not ours.
constexpr std::uintmax_t STATE_FILE_LIMIT = 64ull << 20;

}  // namespace

std::string stateFilePath(const std::string& folder) {
    return folder.empty() ? std::string(STATE_FILE_NAME) : folder + "/" + std::string(STATE_FILE_NAME);
}

StateReadResult readStateFile(const std::string& folder) {
    const std::string path = stateFilePath(folder);
    std::error_code error;
    // A missing file, or an error while checking for it, gives the default result with status
    // Missing.
    if (!fs::exists(path, error)) {
        return {};
    }
    StateReadResult result;
    result.status = StateStatus::Unreadable;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        result.problem = "it cannot be read (" + error.message() + ")";
        return result;
    }
    // Checked before reading, so an oversized file is never loaded into memory.
    if (size > STATE_FILE_LIMIT) {
        result.problem = "it is far too large for a state file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        result.problem = "it cannot be read";
        return result;
    }
    return parseExportState(text);
}

ExportStateStore::Folder& ExportStateStore::load(const std::string& folder) {
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        // Read once per folder; later calls use this copy, not the disk.
        found = folders_.emplace(folder, Folder{readStateFile(folder), std::nullopt}).first;
    }
    return found->second;
}

ExportStateStore::Lookup ExportStateStore::lookup(const std::string& folder, const OutputRecord& key) {
    std::lock_guard lock(mutex_);
    const Folder& entry = load(folder);
    Lookup result{entry.state.status, std::nullopt, entry.state.problem, stateFilePath(folder)};
    if (const OutputRecord* record = entry.state.document.find(key)) {
        result.record = *record;
    }
    return result;
}

void ExportStateStore::record(const std::string& folder, const OutputRecord& record) {
    std::lock_guard lock(mutex_);
    Folder& entry = load(folder);
    if (entry.state.status == StateStatus::Newer) {
        return;
    }
    entry.state.document.put(record);
    write(folder, entry);
}

void ExportStateStore::forget(const std::string& folder, const OutputRecord& key) {
    std::lock_guard lock(mutex_);
    Folder& entry = load(folder);
    // Returns without writing when there is nothing to remove, so an unreadable file is not set
    // aside for no reason.
    if (entry.state.status == StateStatus::Newer || entry.state.document.find(key) == nullptr) {
        return;
    }
    entry.state.document.remove(key);
    write(folder, entry);
}

std::optional<std::string> ExportStateStore::setAside(const std::string& folder) {
    std::lock_guard lock(mutex_);
    return load(folder).setAsidePath;
}

void ExportStateStore::write(const std::string& folder, Folder& entry) {
    const std::string path = stateFilePath(folder);
    std::error_code error;
    if (entry.state.status == StateStatus::Unreadable) {
        // Kept for the user to look at: never overwritten, never deleted.
        for (int n = 1; n < 1000 && !entry.setAsidePath; ++n) {
            const std::string aside = path + ".damaged-" + std::to_string(n);
            if (!fs::exists(aside, error)) {
                fs::rename(path, aside, error);
                if (error) {
                    throw files::FileWriteError("Failed to set the damaged " + path + " aside", error);
                }
                entry.setAsidePath = aside;
            }
        }
        if (!entry.setAsidePath) {
            throw files::FileWriteError("Failed to set the damaged " + path + " aside");
        }
        entry.state.status = StateStatus::Ok;
    }
    // With no outputs left, the state file is deleted instead of written empty, and the folder
    // counts as Missing again.
    if (entry.state.document.outputs.empty()) {
        fs::remove(path, error);
        entry.state.status = StateStatus::Missing;
        return;
    }
    // Written into a staged file, finished, then published over the path, so the new state
    // replaces the old file as a whole.
    files::StagedFile file(folder);
    file.write(serializeExportState(entry.state.document));
    file.finish();
    file.publish(path);
    entry.state.status = StateStatus::Ok;
}

}  // namespace sw::exporter
