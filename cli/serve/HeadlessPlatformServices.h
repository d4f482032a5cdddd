#pragma once

#include "app/PlatformServices.h"

namespace sw::serve {

// Platform services without a window: no folder chooser (the page then asks for a typed path),
// and folders and addresses handed to xdg-open where it is installed.
class HeadlessPlatformServices final : public app::PlatformServices {
  public:
    std::optional<std::string> pickFolder(const std::string& title, const std::string& defaultPath) override;
    bool openUrl(const std::string& url) override;
    bool openFolder(const std::string& path) override;
    // Without a file manager interface the best we can do is open the folder holding the item.
    bool revealItem(const std::string& path) override;
};

}  // namespace sw::serve
