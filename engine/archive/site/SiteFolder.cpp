/*
 * Builds a site in a hidden staging folder next to the target and swaps it in by renames, so the
 * target holds either a whole site or what it held before. The constructor checks the target and
 * makes the staging folder, and callers write into path() with writeSiteFile. publish then writes
 * the mark file, flushes the disk and renames. The destructor removes the staging folder unless
 * publish succeeded.
 */
#include "engine/archive/site/SiteFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <string>

#include "engine/files/FileWriteError.h"
#include "engine/messages/MessageError.h"

namespace sw::archive {

namespace {

// Twelve characters drawn from 36 letters and digits by a generator seeded once per thread.
std::string randomSuffix() {
    constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, LETTERS.size() - 1);
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix += LETTERS[pick(generator)];
    }
    return suffix;
}

[[noreturn]] void unwritable(const std::filesystem::path& folder, const std::error_code& cause) {
    throw messages::MessageError(messages::Message(
        "site.outputUnwritable", {{"folder", folder.string()}, {"detail", cause.message()}}));
}

// The target as an absolute path without a trailing separator, so that its parent is the folder
// it lives in.
std::filesystem::path normalTarget(const std::filesystem::path& target) {
    // With the working folder /home/u, "out/" becomes "/home/u/out/", whose filename is empty, so
    // this step yields "/home/u/out". Without it, parent_path would be the target itself and the
    // staging folder would land inside it.
    std::filesystem::path normal = std::filesystem::absolute(target).lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// A folder beside `target`, hidden, with a name of its own.
std::filesystem::path besides(const std::filesystem::path& target, std::string_view purpose) {
    // Made in the target's own parent folder, so publish moves folders by renames within that one
    // folder.
    return target.parent_path() / (".scrollwise-site-" + std::string(purpose) + "-" + randomSuffix());
}

// Puts everything written below `folder` on the disk (its whole file system, at once).
void syncFiles(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

}  // namespace

StagedSiteFolder::StagedSiteFolder(std::filesystem::path target) : target_(normalTarget(target)) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target_, error);
    // A missing target passes, because publish creates it by renaming.
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) {
            throw messages::MessageError(
                messages::Message("site.outputNotFolder", {{"folder", target_.string()}}));
        }
        const bool empty = std::filesystem::is_empty(target_, error);
        // A non-empty folder passes only if it carries an earlier site's mark; if the emptiness
        // check itself fails, nothing is refused here.
        if (!error && !empty && !std::filesystem::exists(target_ / SITE_MARK_FILE, error)) {
            throw messages::MessageError(
                messages::Message("site.outputNotEmpty", {{"folder", target_.string()}}));
        }
    }
    std::filesystem::create_directories(target_.parent_path(), error);
    if (error) {
        unwritable(target_, error);
    }
    staging_ = besides(target_, "new");
    // create_directory returns false without an error when the name already exists, so file_exists
    // is given as the cause.
    if (!std::filesystem::create_directory(staging_, error)) {
        unwritable(target_, error ? error : std::make_error_code(std::errc::file_exists));
    }
}

StagedSiteFolder::~StagedSiteFolder() {
    if (!published_) {
        std::error_code ignored;
        std::filesystem::remove_all(staging_, ignored);
    }
}

void StagedSiteFolder::publish() {
    try {
        // Written before the move, so every published site can be recognised and replaced by a
        // later build.
        writeSiteFile(staging_ / SITE_MARK_FILE, "An archive site written by Scrollwise.\n");
    } catch (const files::FileWriteError& error) {
        unwritable(target_, error.cause());
    }
    // Files reach the disk before they become visible under the target's name.
    syncFiles(staging_);
    std::error_code error;
    std::filesystem::path earlier;
    if (std::filesystem::exists(target_, error)) {
        earlier = besides(target_, "old");
        // The earlier site is moved aside rather than removed, so it can be put back if the next
        // rename fails.
        std::filesystem::rename(target_, earlier, error);
        if (error) {
            unwritable(target_, error);
        }
    }
    std::filesystem::rename(staging_, target_, error);
    if (error) {
        std::error_code ignored;
        if (!earlier.empty()) {
            std::filesystem::rename(earlier, target_, ignored);
        }
        unwritable(target_, error);
    }
    published_ = true;
    // Flushes the renames themselves.
    syncFiles(target_.parent_path());
    if (!earlier.empty()) {
        // A failure to remove the old site is not raised, because the new site is already in
        // place.
        std::filesystem::remove_all(earlier, error);
    }
}

void writeSiteFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // Checked after close, so a failed open, write or flush all raise; an errno of 0 is reported
    // as EIO.
    if (!out) {
        throw files::FileWriteError("Cannot write " + file.string(),
                                    std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    }
}

}  // namespace sw::archive
