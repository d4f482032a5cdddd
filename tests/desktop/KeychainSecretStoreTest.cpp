#include <gtest/gtest.h>

#include <map>

#include "app/AppTestEnvironment.h"
#include "desktop/KeychainSecretStore.h"

namespace {

using Result = sw::desktop::Keychain::Result;

// A keychain whose writes and deletes can be made to fail, as a locked or refusing store does.
class FakeKeychain : public sw::desktop::Keychain {
  public:
    Result read(const std::string& key, std::string& value) override {
        const auto it = entries.find(key);
        if (it == entries.end())
            return Result::NotFound;
        value = it->second;
        return Result::Ok;
    }
    Result write(const std::string& key, const std::string& value) override {
        if (writeFails)
            return Result::Failed;
        entries[key] = value;
        return Result::Ok;
    }
    Result remove(const std::string& key) override {
        if (removeFails)
            return Result::Failed;
        return entries.erase(key) ? Result::Ok : Result::NotFound;
    }

    std::map<std::string, std::string> entries;
    bool writeFails = false;
    bool removeFails = false;
};

using MemoryStore = sw::app::testing::MemorySecretStore;

}  // namespace

TEST(KeychainSecretStore, ForgettingReportsWhatTheKeychainDid) {
    FakeKeychain keychain;
    MemoryStore file;
    sw::desktop::KeychainSecretStore store(keychain, file);
    ASSERT_TRUE(store.write("token", "secret"));
    EXPECT_EQ(keychain.entries.at("token"), "secret");
    EXPECT_TRUE(file.values.empty());

    keychain.removeFails = true;
    EXPECT_FALSE(store.remove("token")) << "the keychain still holds the token";
    keychain.removeFails = false;
    EXPECT_TRUE(store.remove("token"));
    EXPECT_EQ(store.read("token"), std::nullopt);
    EXPECT_TRUE(store.remove("token")) << "nothing left to forget";
}

TEST(KeychainSecretStore, AFallbackWriteRemovesTheStaleKeychainEntry) {
    FakeKeychain keychain;
    MemoryStore file;
    sw::desktop::KeychainSecretStore store(keychain, file);
    ASSERT_TRUE(store.write("token", "old"));

    keychain.writeFails = true;
    EXPECT_TRUE(store.write("token", "new"));
    EXPECT_EQ(store.read("token"), "new") << "the old token is not read back first";
    EXPECT_FALSE(keychain.entries.contains("token"));

    // When the stale entry cannot be removed either, the new token would be hidden: a failure.
    keychain.writeFails = false;
    ASSERT_TRUE(store.write("token", "newer"));
    keychain.writeFails = true;
    keychain.removeFails = true;
    EXPECT_FALSE(store.write("token", "newest"));
}
