#include "app/OpenableFolder.h"

namespace sw::app {

namespace fs = std::filesystem;

bool isOpenableAsFolder(const fs::path& path) {
    // The nearest part of the path that exists decides: it must be a folder.
    fs::path existing = path;
    for (;;) {
        std::error_code error;
        const fs::file_status status = fs::status(existing, error);
        if (status.type() != fs::file_type::not_found)
            return fs::is_directory(status);
        if (!existing.has_relative_path() || existing.parent_path() == existing)
            return true;  // nothing of it exists, down to its root
        existing = existing.parent_path();
    }
}

}  // namespace sw::app
