#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::exporter {

// How one value of an export option is written at each edge: in the page's options record and
// settings document (`bridgeText`, such as "Optimal") and on the command line (`word`, such as
// "optimal"; empty where the command line sets the option another way). Each option has one table
// of these; the edges parse with it and nothing downstream sees the texts again.
template <typename Value>
struct OptionName {
    Value value;
    std::string_view bridgeText;
    std::string_view word;
};

template <typename Value, std::size_t N>
using OptionNames = std::array<OptionName<Value>, N>;

template <typename Value, std::size_t N>
constexpr std::optional<Value> fromBridgeText(const OptionNames<Value, N>& names, std::string_view text) {
    for (const OptionName<Value>& name : names) {
        if (name.bridgeText == text) {
            return name.value;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N>
constexpr std::optional<Value> fromWord(const OptionNames<Value, N>& names, std::string_view word) {
    for (const OptionName<Value>& name : names) {
        if (!name.word.empty() && name.word == word) {
            return name.value;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N>
constexpr std::string_view bridgeTextOf(const OptionNames<Value, N>& names, Value value) {
    for (const OptionName<Value>& name : names) {
        if (name.value == value) {
            return name.bridgeText;
        }
    }
    return {};
}

// The command-line words in alphabetical order, for usage messages.
template <typename Value, std::size_t N>
std::vector<std::string> sortedWords(const OptionNames<Value, N>& names) {
    std::vector<std::string> words;
    for (const OptionName<Value>& name : names) {
        if (!name.word.empty()) {
            words.emplace_back(name.word);
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

}  // namespace sw::exporter
