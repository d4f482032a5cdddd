/*
 * Checks how a locale name maps to a message table, and which environment variable decides the
 * language when several are set.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/messages/LanguageChoice.h"

namespace sw::messages {
namespace {

TEST(LanguageChoice, MapsLocaleNamesToTables) {
    // The codeset and @modifier are dropped. Chinese folds into zh_CN or zh_TW by region or by the
    // Hant script. Portuguese splits on Brazil. A language with no table (nb), the C and POSIX
    // locales and the empty name all fall back to en.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh_CN"},
        {"zh", "zh_CN"},
        {"zh_SG", "zh_CN"},
        {"zh_TW.UTF-8", "zh_TW"},
        {"zh_HK", "zh_TW"},
        {"zh-Hant", "zh_TW"},
        {"pt_BR.UTF-8", "pt_BR"},
        {"pt_PT", "pt"},
        {"de_AT.UTF-8@euro", "de"},
        {"uk_UA", "uk"},
        {"en_US.UTF-8", "en"},
        {"nb_NO", "en"},
        {"C", "en"},
        {"POSIX", "en"},
        {"C.UTF-8", "en"},
        {"", "en"},
    };
    for (const auto& [name, table] : cases) {
        EXPECT_EQ(languageOfLocaleName(name), table) << name;
    }
}

TEST(LanguageChoice, TheFirstVariableSetDecides) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* language;
    };
    // LANGUAGE outranks LC_ALL, which outranks LC_MESSAGES, which outranks LANG. Within LANGUAGE
    // the first entry with a table wins, so nb is skipped for zh_TW. An empty LANGUAGE is ignored,
    // but one whose entries all lack tables gives en instead of falling through to LANG.
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}, "en"},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANGUAGE", "nb:zh_TW:de"}}, "zh_TW"},
        {{{"LANGUAGE", "en:de"}}, "en"},
        {{{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANGUAGE", "nb:nn"}, {"LANG", "ko_KR.UTF-8"}}, "en"},
    };
    for (const Case& c : cases) {
        // The lambda stands in for getenv: a null result means the variable is unset.
        const std::string chosen = languageFromEnvironment([&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(chosen, c.language);
    }
}

}  // namespace
}  // namespace sw::messages
