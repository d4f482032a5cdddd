/*
 * Reads a file into a string in 16 KiB pieces, in binary mode so no line endings are translated.
 */
#include "app/ReadWholeFile.h"

#include <cerrno>
#include <cstdio>

namespace sw::app {

std::error_code readWholeFile(const std::filesystem::path& path, std::string& out) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr)
        return {errno, std::generic_category()};
    char buffer[16384];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.append(buffer, count);
    // ferror tells a read error from end of file. Bytes read before an error stay appended to out.
    const std::error_code error =
        std::ferror(file) ? std::error_code(errno, std::generic_category()) : std::error_code();
    std::fclose(file);
    return error;
}

}  // namespace sw::app
