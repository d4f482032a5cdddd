#pragma once

#include <chrono>

#include "app/PlatformServices.h"

namespace sw::serve {

// Platform services without a window: no folder chooser (the page then asks for a typed path),
// and folders and addresses handed to xdg-open where it is installed.
class HeadlessPlatformServices final : public app::PlatformServices {
  public:
    // xdg-open says it failed (no handler, no file manager) by its exit status; it is waited for up
    // to `openerVerdictWait`, and one still running then is taken to have started what it opens.
    explicit HeadlessPlatformServices(std::chrono::milliseconds openerVerdictWait = std::chrono::seconds(5))
        : openerVerdictWait_(openerVerdictWait) {}

    std::optional<std::string> pickFolder(const std::string& title, const std::string& defaultPath) override;
    bool openUrl(const std::string& url) override;
    bool openFolder(const std::string& path) override;
    // Without a file manager interface the best we can do is open the folder holding the item.
    bool revealItem(const std::string& path) override;
    bool openPage(const std::string& path, const std::string& anchor) override;

  private:
    bool xdgOpen(const std::string& target) const;

    std::chrono::milliseconds openerVerdictWait_;
};

}  // namespace sw::serve
