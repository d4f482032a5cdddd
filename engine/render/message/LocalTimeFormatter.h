#pragma once

#include <unicode/datefmt.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace sw::render {

// The export's human-readable times: the locale's short date and short time styles, in UTC or in
// the computer's time zone. One per export; safe to share between threads.
class LocalTimeFormatter {
  public:
    LocalTimeFormatter(std::string_view locale, bool useUtc);
    ~LocalTimeFormatter();

    // Short date and time ("1/2/24, 3:04 PM" in en-US); "" for a value that is not a date.
    // Without a formatter for the locale: "2024-01-02 15:04".
    std::string formatLocalTime(std::string_view value) const;
    // Short time only ("3:04 PM"); without a formatter for the locale: "3:04 PM" on a 12-hour clock.
    std::string formatTimeOnly(std::string_view value) const;

  private:
    std::string format(icu::DateFormat* formatter, std::int64_t epochMs) const;

    bool useUtc_;
    mutable std::mutex mutex_;  // ICU formatters are not safe for concurrent use
    std::unique_ptr<icu::DateFormat> dateTime_;
    std::unique_ptr<icu::DateFormat> timeOnly_;
};

}  // namespace sw::render
