#pragma once

#include <string>
#include <string_view>

#include "engine/export/filter/Regex.h"

namespace sw::exporter {

// Finds a search text in message text as a word: case ignored, the text taken literally, and
// on each side a word boundary, white space or the end of the content. Word characters are the
// ASCII letters, digits and "_", so "cat" finds "Cat!" but not "concatenate", and a text of CJK
// characters is found only next to white space or at either end.
class WordMatcher {
  public:
    explicit WordMatcher(std::string_view text);

    // False for missing, empty or blank content.
    bool containsWord(std::string_view content) const;

  private:
    Regex pattern_;
};

}  // namespace sw::exporter
