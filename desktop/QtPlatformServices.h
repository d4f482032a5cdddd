#pragma once

#include "app/PlatformServices.h"

namespace sw::desktop {

// The platform services of the desktop program. Commands call them from worker threads; every
// GUI action is carried out on the window's thread.
class QtPlatformServices final : public app::PlatformServices {
  public:
    std::optional<std::string> pickFolder(const std::string& title, const std::string& defaultPath) override;
    bool openUrl(const std::string& url) override;
    bool openFolder(const std::string& path) override;
    // Asks the desktop's file manager (org.freedesktop.FileManager1) to select the item; where
    // none answers, opens the folder that holds it.
    bool revealItem(const std::string& path) override;
    bool openPage(const std::string& path, const std::string& anchor) override;
};

}  // namespace sw::desktop
