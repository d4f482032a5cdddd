#pragma once

#include <optional>
#include <string>

namespace sw::app {

// What the commands need from the front end that hosts them: the desktop program implements
// these with Qt, the command line with plain processes (and no dialogs).
class PlatformServices {
  public:
    virtual ~PlatformServices() = default;

    // A folder chooser; nullopt when the user cancelled or no dialog can be shown.
    virtual std::optional<std::string> pickFolder(const std::string& title,
                                                  const std::string& defaultPath) = 0;
    // Hand an http(s)/mailto/tel address to the system's default handler. False when it could not.
    virtual bool openUrl(const std::string& url) = 0;
    // Open a folder in the file manager; a folder that does not exist is handed over as well
    // (isOpenableAsFolder). False when it could not be started, or when the path names a file,
    // which the commands never pass.
    virtual bool openFolder(const std::string& path) = 0;
    // Show an item selected in its folder, whether or not the item exists. False as openFolder.
    virtual bool revealItem(const std::string& path) = 0;
    // Show a web page this program wrote in the system's browser, scrolled to the element of
    // `anchor` ("" for its top). Only a page is handed over (isOpenableAsPage), never another file.
    // False when it could not be opened.
    virtual bool openPage(const std::string& path, const std::string& anchor) = 0;
};

}  // namespace sw::app
