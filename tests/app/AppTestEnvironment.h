#pragma once

#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/AppCommands.h"
#include "app/PlatformServices.h"
#include "app/SecretStore.h"
#include "engine/net/HttpClient.h"
#include "support/TestFiles.h"

namespace sw::app::testing {

// A private home for one test: HOME, XDG_CONFIG_HOME and XDG_STATE_HOME point into a fresh
// temporary folder, and the previous values come back afterwards.
class TemporaryHome {
  public:
    TemporaryHome() {
        std::filesystem::create_directories(home());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("HOME", home().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
    }
    ~TemporaryHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    std::filesystem::path root() const { return root_.path(); }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path settingsFile() const {
        return home() / ".config/com.scrollwise.desktop/settings.json";
    }
    std::filesystem::path logFile() const {
        return home() / ".local/state/com.scrollwise.desktop/logs/scrollwise.log";
    }

    // Names the downloads folder the way the desktop's user-dirs.dirs does.
    void setDownloads(const std::string& value) const {
        std::filesystem::create_directories(home() / ".config");
        std::ofstream(home() / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         << "XDG_DOWNLOAD_DIR=\"" << value << "\"\n";
    }

  private:
    const sw::testing::TemporaryFolder root_{"app-test"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using sw::testing::readFile;

// Everything in a folder, temporary files included, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records what the commands asked of the front end.
class FakePlatform : public PlatformServices {
  public:
    std::optional<std::string> pickFolder(const std::string& title, const std::string& defaultPath) override {
        pickerCalls.push_back({title, defaultPath});
        if (pickerFails)
            throw std::runtime_error("no display");
        return pickerAnswer;
    }
    bool openUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }
    bool openFolder(const std::string& path) override {
        openedFolders.push_back(path);
        return fileManagerWorks;
    }
    bool revealItem(const std::string& path) override {
        revealedItems.push_back(path);
        return fileManagerWorks;
    }

    bool openPage(const std::string& path, const std::string& anchor) override {
        openedPages.push_back(path + "#" + anchor);
        return fileManagerWorks;
    }

    struct PickerCall {
        std::string title;
        std::string defaultPath;
    };
    std::vector<PickerCall> pickerCalls;
    std::optional<std::string> pickerAnswer;
    bool pickerFails = false;
    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFolders;
    std::vector<std::string> revealedItems;
    std::vector<std::string> openedPages;  // path#anchor
    bool fileManagerWorks = true;
};

// Secrets in memory; reads, writes and removals can be made to fail as a locked store's do.
class MemorySecretStore : public SecretStore {
  public:
    SecretLookup read(const std::string& key, std::string& value) override {
        std::lock_guard lock(mutex_);
        if (!readable)
            return SecretLookup::Unreadable;
        const auto it = values.find(key);
        if (it == values.end())
            return SecretLookup::Absent;
        value = it->second;
        return SecretLookup::Found;
    }
    bool write(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mutex_);
        if (!writable)
            return false;
        values[key] = value;
        return true;
    }
    bool remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!writable)
            return false;
        values.erase(key);
        return true;
    }

    std::map<std::string, std::string> values;
    bool readable = true;
    bool writable = true;

  private:
    std::mutex mutex_;
};

// What a store answers for a key, as one comparable text: the secret, "(absent)" or "(unreadable)".
inline std::string secretIn(SecretStore& store, const std::string& key) {
    std::string value;
    switch (store.read(key, value)) {
        case SecretLookup::Found:
            return value;
        case SecretLookup::Absent:
            return "(absent)";
        case SecretLookup::Unreadable:
            return "(unreadable)";
    }
    return "(unknown answer)";
}

class NullEventSink : public EventSink {
  public:
    void emit(std::string_view, const boost::json::value&) override {}
};

// Tests reach only their own servers on 127.0.0.1, whatever proxy the environment names.
inline net::HttpClient::Options directClientOptions() {
    net::HttpClient::Options options;
    options.proxy = net::ProxySettings{};
    return options;
}

// The whole command table over a private home, fake front-end services and a real HTTP client.
struct AppFixture {
    AppFixture() : AppFixture(directClientOptions()) {}
    explicit AppFixture(net::HttpClient::Options clientOptions) : http(std::move(clientOptions)) {}

    TemporaryHome home;
    FakePlatform platform;
    MemorySecretStore secrets;
    NullEventSink events;
    net::HttpClient http;
    // The host's own texts in the words they were first written in, whatever the machine's locale.
    AppServices services{http, platform, secrets, events, {}, "zh_CN"};
    CommandTable table = buildCommandTable(services);

    CommandResult call(std::string_view command, const boost::json::value& args = boost::json::object{}) {
        return table.dispatch(command, args);
    }
    // The result of a call that must succeed.
    boost::json::value value(std::string_view command,
                             const boost::json::value& args = boost::json::object{}) {
        const CommandResult result = call(command, args);
        if (!result.ok())
            throw std::runtime_error(std::string(command) + " failed: " + result.error());
        return result.value();
    }
};

}  // namespace sw::app::testing
