#include <gtest/gtest.h>

#include <map>

#include "app/AppTestEnvironment.h"
#include "desktop/KeychainSecretStore.h"

namespace {

using Result = sw::desktop::Keychain::Result;

// A keychain whose calls can be made to fail, as a locked or refusing store does, and whose
// removals can be made to keep the entry while answering that it went, as KWallet does.
class FakeKeychain : public sw::desktop::Keychain {
  public:
    Result read(const std::string& key, std::string& value) override {
        if (readFails)
            return Result::Failed;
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
        if (removeKeepsEntry)
            return Result::Ok;
        return entries.erase(key) ? Result::Ok : Result::NotFound;
    }

    std::map<std::string, std::string> entries;
    bool readFails = false;
    bool writeFails = false;
    bool removeFails = false;
    bool removeKeepsEntry = false;
};

using MemoryStore = sw::app::testing::MemorySecretStore;
using sw::app::testing::secretIn;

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
    EXPECT_EQ(secretIn(store, "token"), "(absent)");
    EXPECT_TRUE(store.remove("token")) << "nothing left to forget";
}

TEST(KeychainSecretStore, AForgottenTokenIsReadBackToBeSureItWent) {
    FakeKeychain keychain;
    MemoryStore file;
    sw::desktop::KeychainSecretStore store(keychain, file);
    ASSERT_TRUE(store.write("token", "secret"));

    keychain.removeKeepsEntry = true;
    EXPECT_FALSE(store.remove("token")) << "answered as removed, but still there";
    keychain.removeKeepsEntry = false;

    // A keychain that refuses reads cannot say that it holds nothing.
    keychain.readFails = true;
    EXPECT_EQ(secretIn(store, "token"), "(unreadable)");
    EXPECT_FALSE(store.remove("token"));
    // The fallback answers for a secret it keeps.
    file.values["token"] = "kept in the file";
    EXPECT_EQ(secretIn(store, "token"), "kept in the file");

    keychain.readFails = false;
    file.values.clear();
    EXPECT_EQ(secretIn(store, "token"), "(absent)");
    EXPECT_TRUE(store.remove("token"));
}

TEST(KeychainSecretStore, AFallbackWriteRemovesTheStaleKeychainEntry) {
    FakeKeychain keychain;
    MemoryStore file;
    sw::desktop::KeychainSecretStore store(keychain, file);
    ASSERT_TRUE(store.write("token", "old"));

    keychain.writeFails = true;
    EXPECT_TRUE(store.write("token", "new"));
    EXPECT_EQ(secretIn(store, "token"), "new") << "the old token is not read back first";
    EXPECT_FALSE(keychain.entries.contains("token"));

    // When the stale entry cannot be removed either, the new token would be hidden: a failure.
    keychain.writeFails = false;
    ASSERT_TRUE(store.write("token", "newer"));
    keychain.writeFails = true;
    keychain.removeFails = true;
    EXPECT_FALSE(store.write("token", "newest"));
}
