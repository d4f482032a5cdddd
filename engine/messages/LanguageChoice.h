#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sw::messages {

// The table for a POSIX locale name ("de_DE.UTF-8", "zh_TW", "pt_BR@euro", "C"): zh_TW for Chinese
// written in Taiwan, Hong Kong or Macau or in traditional script, zh_CN for other Chinese, pt_BR for
// Brazil's Portuguese, else the table of the language where there is one; English otherwise,
// "C" and "POSIX" included.
std::string languageOfLocaleName(std::string_view localeName);

// The command line's language, as gettext chooses: the first of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides (LANGUAGE is a colon-separated list, of which the first name
// with a table counts). English when none is set.
using EnvironmentLookup = std::function<const char*(const char*)>;
std::string languageFromEnvironment(const EnvironmentLookup& lookup);

// The same choice from this process's own environment: the language of the command line, and of
// the texts the desktop program words before its page has a say.
std::string languageOfProcessEnvironment();

}  // namespace sw::messages
