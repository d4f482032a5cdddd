#pragma once

#include <filesystem>
#include <string_view>

namespace sw::archive {

// The name of the file that marks a folder as an archive site, so that building a site again may
// replace it.
inline constexpr std::string_view SITE_MARK_FILE = ".scrollwise-site";

// A site built in a folder of its own beside its target and moved into place only when whole:
// building never leaves half a site where a good one was. Dropping a folder that was not
// published removes it with everything in it.
class StagedSiteFolder {
  public:
    // The target may be missing, an empty folder, or an earlier site; anything else is refused
    // (site.outputNotEmpty, site.outputNotFolder) and left as it is, and a folder that cannot be
    // made beside it gives site.outputUnwritable. Refusals raise messages::MessageError.
    explicit StagedSiteFolder(std::filesystem::path target);
    ~StagedSiteFolder();
    StagedSiteFolder(const StagedSiteFolder&) = delete;
    StagedSiteFolder& operator=(const StagedSiteFolder&) = delete;

    const std::filesystem::path& path() const { return staging_; }

    // Puts every file on the disk, then the site in the target's place; an earlier site there
    // goes. A failure raises messages::MessageError (site.outputUnwritable) and leaves the
    // target as it was.
    void publish();

  private:
    std::filesystem::path target_;
    std::filesystem::path staging_;
    bool published_ = false;
};

// Writes one whole file of a site being built; a failure raises files::FileWriteError.
void writeSiteFile(const std::filesystem::path& file, std::string_view content);

}  // namespace sw::archive
