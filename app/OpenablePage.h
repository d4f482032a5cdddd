#pragma once

#include <filesystem>
#include <string>

namespace sw::app {

// Whether `path` may be handed to the system's browser as a page: an existing regular file whose
// name ends in .html. The system opener runs what it is given; a web page it shows.
bool isOpenableAsPage(const std::filesystem::path& path);

// The file: address of an absolute path, each byte outside the unreserved characters and "/"
// percent-encoded, with `anchor` as its fragment when one is given.
std::string pageAddress(const std::filesystem::path& absolutePath, const std::string& anchor);

}  // namespace sw::app
