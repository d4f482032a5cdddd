#pragma once

#include <string>
#include <string_view>

#include "engine/messages/Message.h"

namespace sw::messages {

// The reference table: every id has its text here, and every other table falls back to it.
inline constexpr std::string_view REFERENCE_LANGUAGE = "en";
// The Chinese tables hold each text exactly as the product first wrote it, whatever its language;
// the plain-text fields kept for older readers carry this wording.
inline constexpr std::string_view AS_WRITTEN_LANGUAGE = "zh_CN";

// The message in `language` (a table's code such as "de" or "pt_BR"): the table's text for the id,
// else the reference text, else the id itself; each {name} whose argument is given is replaced by
// the argument once (a value is never searched for placeholders again), other braces stay as they are.
// An unknown language reads the reference table.
std::string wordMessage(const Message& message, std::string_view language);

// The message in the words it was first written in.
inline std::string asWritten(const Message& message) {
    return wordMessage(message, AS_WRITTEN_LANGUAGE);
}

// How the log records a message: its id, then its reference text ("rest.unauthorized: The token …").
std::string logText(const Message& message);

bool hasMessageTable(std::string_view language);

}  // namespace sw::messages
