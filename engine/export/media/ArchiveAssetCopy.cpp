/*
 * Turns a media address into a copy of the file an earlier export stored beside an archive, with
 * no network request. The archive's MEDIA object for the address holds a JSON string naming that
 * file relative to the archive's folder. storedFile reads that string and resolves the path, and
 * isInside refuses any result that lands outside the folder. The returned downloader then checks
 * the size limit, copies the file through a StagedFile in the target's folder and publishes it at
 * the requested path.
 */
#include "engine/export/media/ArchiveAssetCopy.h"

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>

#include "engine/archive/ArchiveRecords.h"
#include "engine/export/media/AssetAddress.h"
#include "engine/files/FileWriteError.h"
#include "engine/files/StagedFile.h"

namespace sw::exporter {

namespace {

// Whether `path` lies inside `folder` (both absolute and without "." or ".." steps).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole path steps rather than text, so a folder "/data/arch" does not contain
    // "/data/archive/x": the step "archive" differs from "arch".
    auto inner = path.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
        if (outer->empty()) {
            continue;  // the empty last step of a folder written with a final separator
        }
        if (inner == path.end() || *inner != *outer) {
            return false;
        }
    }
    return true;
}

// The stored file of the address, when the archive holds one inside its folder.
std::optional<std::filesystem::path> storedFile(archive::ArchiveReader& archive, const std::string& url) {
    // A missing entry is an address the archive holds nothing for; the caller decides whether to
    // warn.
    const std::optional<std::string> json = archive.object(archive::objects::MEDIA, url);
    if (!json) {
        return std::nullopt;
    }
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(*json, error);
    if (error || !value.is_string()) {
        return std::nullopt;
    }
    std::error_code missing;
    // weakly_canonical removes ".." steps and resolves existing links, which isInside needs
    // because it only compares steps.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(archive.file()).parent_path(), missing);
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(folder / std::string(value.get_string()), missing);
    if (missing || !isInside(file, folder) || !std::filesystem::is_regular_file(file, missing)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace

AssetDownload archiveAssetCopy(std::shared_ptr<archive::ArchiveReader> archive, discord::Endpoints endpoints,
                               AssetDownloadWarning warn) {
    return [archive = std::move(archive), endpoints = std::move(endpoints), warn = std::move(warn)](
               const std::string& url, const std::string& path, std::optional<std::uint64_t> declaredSize) {
        // Any failure to find a usable stored file returns false, so the caller falls back to the
        // remote address.
        const std::optional<std::filesystem::path> stored = storedFile(*archive, url);
        if (!stored) {
            if (warn && !isSharedAssetAddress(url, endpoints)) {
                warn(messages::Message("media.notInArchive", {{"file", tryGetFileName(url)}}));
            }
            return false;
        }
        // The limit is the smaller of the declared size and ASSET_MAX_BYTES; with no declared
        // size, ASSET_MAX_BYTES alone applies.
        const std::uint64_t limit = std::min(declaredSize.value_or(ASSET_MAX_BYTES), ASSET_MAX_BYTES);
        std::error_code error;
        if (std::filesystem::file_size(*stored, error) > limit || error) {
            // The size warning is given only when a size was declared and the size could be read;
            // an unreadable size or a file over ASSET_MAX_BYTES alone is refused silently.
            if (warn && !error && declaredSize) {
                warn(messages::Message("media.largerThanDeclared", {{"file", tryGetFileName(url)}}));
            }
            return false;
        }
        std::optional<files::StagedFile> staged;
        try {
            // The staged file is created in the destination's folder, so publishing it at `path`
            // stays within one folder; an unwritable folder is reported and the error is passed
            // on, not turned into false.
            staged.emplace(std::filesystem::path(path).parent_path());
        } catch (const files::FileWriteError& failure) {
            if (warn) {
                warn(messages::Message("media.folderUnwritable", {{"cause", failure.what()}}));
            }
            throw;
        }
        std::ifstream in(*stored, std::ios::binary);
        std::string chunk(1 << 16, '\0');
        // Reading continues while a full 64 KiB chunk was read or a final short read returned
        // bytes; gcount gives how many of them to write.
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
            if (staged->size() + static_cast<std::uint64_t>(in.gcount()) > limit) {
                return false;  // the file grew while it was copied
            }
            staged->write(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
        }
        // The early returns skip finish and publish, so nothing is published at `path`.
        if (in.bad()) {
            return false;
        }
        staged->finish();
        staged->publish(path);
        return true;
    };
}

}  // namespace sw::exporter
