#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace sw::render {

class ReusableDateFormat;

// The export's human-readable times: the locale's short date and short time styles, in UTC or in
// the computer's time zone. One per export; safe to share between threads. ICU's texts are reused
// per minute and per day (see ReusableDateFormat).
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
    // Has both formats show the following instants at the offset the C library gives (TZ decides it).
    void showAtOffset(int offsetMinutes) const;

    bool useUtc_;
    mutable std::mutex mutex_;  // the formats are not safe for concurrent use
    std::unique_ptr<ReusableDateFormat> dateTime_;
    std::unique_ptr<ReusableDateFormat> timeOnly_;
    mutable int offsetMinutes_ = 0;  // the offset both formats show now
};

}  // namespace sw::render
