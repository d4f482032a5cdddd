#pragma once

#include <unicode/datefmt.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sw::render {

// The export's human-readable times: the locale's short date and short time styles, in UTC or in
// the computer's time zone. One per export; safe to share between threads.
//
// ICU formatting costs more than the rest of a message's markup, so results are reused: the short
// styles show no seconds, so a time of day is formatted once per minute of the day, and a date with
// its time once per day (the day's text around the time is kept and the time put in between). Both
// shortcuts are taken only after the locale's patterns have been checked to allow them.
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
    // The text around the time in one local day's date-and-time text.
    struct DayFrame {
        std::int64_t day = 0;
        int offsetMinutes = 0;
        bool usable = false;  // false when the time could not be told apart from the date
        std::string before;
        std::string after;
    };

    std::string format(icu::DateFormat& formatter, std::int64_t epochMs, int offsetMinutes,
                       icu::FieldPositionIterator* fields = nullptr) const;
    std::string timeOnly(std::int64_t epochMs, int offsetMinutes) const;
    std::string dateTime(std::int64_t epochMs, int offsetMinutes) const;
    DayFrame frameOf(std::int64_t epochMs, int offsetMinutes, std::int64_t day) const;

    bool useUtc_;
    mutable std::mutex mutex_;  // ICU formatters are not safe for concurrent use; guards the caches
    std::unique_ptr<icu::DateFormat> dateTime_;
    std::unique_ptr<icu::DateFormat> timeOnly_;
    bool timesReusable_ = false;  // both patterns are free of seconds
    mutable std::unordered_map<std::int64_t, std::string> timeOfMinute_;
    mutable std::optional<DayFrame> lastDay_;
};

}  // namespace sw::render
