#include "engine/export/media/HttpAssetDownload.h"

#include <filesystem>
#include <optional>

#include "engine/export/StagedFile.h"

namespace sw::exporter {

AssetDownload httpAssetDownload(const net::HttpClient& http, std::function<bool()> stopRequested) {
    return
        [&http, stopRequested = std::move(stopRequested)](const std::string& url, const std::string& path) {
            const std::filesystem::path target(path);
            StagedFile file(target.parent_path());
            net::HttpRequest request;
            request.url = url;
            // Media may be large: no total time limit, but a transfer that stalls is given up.
            request.stallLimit = net::StallLimit{};
            std::optional<ExportWriteError> writeError;
            const net::HttpResult result = http.perform(request, [&](std::string_view chunk) {
                if ((stopRequested && stopRequested()) || file.size() + chunk.size() > ASSET_MAX_BYTES) {
                    return false;
                }
                try {
                    file.write(chunk);
                    return true;
                } catch (const ExportWriteError& error) {
                    writeError = error;
                    return false;
                }
            });
            if (writeError) {
                throw *writeError;
            }
            if (!result.ok() || result.response->status < 200 || result.response->status > 299) {
                return false;
            }
            file.finish();
            file.publish(target);
            return true;
        };
}

}  // namespace sw::exporter
