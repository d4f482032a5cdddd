/*
 * Picks the message table language from a locale name or from the environment. LANGUAGE is read
 * first as a colon-separated list, then LC_ALL, LC_MESSAGES and LANG. The first variable that is
 * set and non-empty decides. When nothing matches, the reference language is used.
 */
#include "engine/messages/LanguageChoice.h"

#include <cstdlib>
#include <optional>

#include "engine/messages/MessageCatalogue.h"
#include "engine/text/Ascii.h"

namespace sw::messages {

namespace {

// The name's parts after the language: "TW" of "zh_TW", "Hant" of "zh-Hant-HK".
bool hasPart(std::string_view rest, std::string_view wanted) {
    // Compares each segment case-insensitively. For "Hant-HK" the segments are "Hant" and "HK".
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("_-");
        if (text::equalsIgnoringAsciiCase(rest.substr(0, end), wanted)) {
            return true;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

// The table that a locale name asks for, when there is one.
std::optional<std::string> tableOfLocaleName(std::string_view localeName) {
    // Drops the codeset and modifier: "pt_BR.UTF-8@euro" becomes "pt_BR".
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    const std::size_t split = name.find_first_of("_-");
    const std::string base = text::lowerAscii(name.substr(0, split));
    const std::string_view rest =
        split == std::string_view::npos ? std::string_view() : name.substr(split + 1);
    // Chinese gives the traditional table for TW, HK, MO or the Hant script, and the simplified
    // table otherwise, including for a bare "zh". Neither table is checked with hasMessageTable.
    if (base == "zh") {
        const bool traditional =
            hasPart(rest, "TW") || hasPart(rest, "HK") || hasPart(rest, "MO") || hasPart(rest, "Hant");
        return traditional ? "zh_TW" : "zh_CN";
    }
    if (base == "pt" && hasPart(rest, "BR")) {
        return "pt_BR";
    }
    // "C" and "POSIX" name no language, so they fall through to the reference language.
    if (base != "c" && base != "posix" && hasMessageTable(base)) {
        return base;
    }
    return std::nullopt;
}

}  // namespace

std::string languageOfLocaleName(std::string_view localeName) {
    return tableOfLocaleName(localeName).value_or(std::string(REFERENCE_LANGUAGE));
}

std::string languageOfProcessEnvironment() {
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

std::string languageFromEnvironment(const EnvironmentLookup& lookup) {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // For these variables the first one set decides, even when it names no table. Later
        // variables are not read.
        if (std::string_view(variable) != "LANGUAGE") {
            return languageOfLocaleName(value);
        }
        std::string_view list = value;
        while (!list.empty()) {
            const std::size_t end = list.find(':');
            const std::string_view entry = list.substr(0, end);
            if (std::optional<std::string> table = tableOfLocaleName(entry)) {
                return *table;
            }
            if (end == std::string_view::npos) {
                break;
            }
            list.remove_prefix(end + 1);
        }
        // LANGUAGE was set but no entry named a table. The reference language is used without
        // reading LC_ALL, LC_MESSAGES or LANG.
        return std::string(REFERENCE_LANGUAGE);
    }
    return std::string(REFERENCE_LANGUAGE);
}

}  // namespace sw::messages
