#pragma once

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace sw::render {

// One of a locale's date and time styles, with ICU's texts reused wherever its pattern allows.
//
// ICU formatting costs more than the rest of a message's markup, and a document shows many
// instants of the same few days. So a time of day without seconds is formatted once per minute of
// the day and a date alone once per day. A text with a finer part keeps what lies around that part
// and puts the part in between: a time with seconds is its minute's text around the seconds, a
// date with a time is its day's text around the time. Each shortcut is taken only after the
// pattern has been checked to allow it; anything else (fractions of a second, zone names) is
// formatted every time. Texts are kept by local day or minute and by the zone's offset at the
// instant, so a change of offset (daylight saving time, another zone) never reuses a text it does
// not match.
//
// Not safe for concurrent use.
class ReusableDateFormat {
  public:
    // `dateStyle` or `timeStyle` may be kNone, not both. Null when ICU has no formatter for the locale.
    static std::unique_ptr<ReusableDateFormat> create(const icu::Locale& locale,
                                                      icu::DateFormat::EStyle dateStyle,
                                                      icu::DateFormat::EStyle timeStyle,
                                                      const icu::TimeZone& zone);
    ~ReusableDateFormat();
    ReusableDateFormat(const ReusableDateFormat&) = delete;
    ReusableDateFormat& operator=(const ReusableDateFormat&) = delete;

    // The instant, in milliseconds since 1970 UTC, as the locale's style reads it in the zone.
    std::string format(std::int64_t epochMs);
    // Shows the following instants in `zone`.
    void setTimeZone(const icu::TimeZone& zone);

  private:
    enum class Reuse { None, PerMinute, PerDay, MinuteAroundSecond, DayAroundTime };

    // The text before and after the finer part in one minute's or one day's text.
    struct Frame {
        bool usable = false;  // false when the part could not be told apart from the rest
        std::string before;
        std::string after;
    };

    // Instants from `from` up to `until` (excluded), all at the zone's offset `offsetMs`.
    struct OffsetSpan {
        std::int64_t from = 0;
        std::int64_t until = 0;
        std::int32_t offsetMs = 0;
    };

    ReusableDateFormat(std::unique_ptr<icu::DateFormat> formatter,
                       std::unique_ptr<ReusableDateFormat> timeOfDay);

    std::optional<OffsetSpan> offsetSpanAt(std::int64_t epochMs) const;
    // `offsetMs` is the zone's offset at the instant.
    std::string formatAt(std::int64_t epochMs, std::int32_t offsetMs);
    // The text kept under `key`, formatted by ICU when there is none yet.
    const std::string& remembered(std::int64_t key, std::size_t limit, std::int64_t epochMs);
    std::string aroundSecond(std::int64_t epochMs, std::int64_t key, int second);
    std::string aroundTime(std::int64_t epochMs, std::int32_t offsetMs, std::int64_t key);
    // The frame kept under `key`, and whether it was there before (a new one is unusable until filled).
    std::pair<Frame*, bool> keptFrame(std::int64_t key, std::size_t limit);
    icu::UnicodeString icuText(std::int64_t epochMs, icu::FieldPositionIterator* fields = nullptr);

    std::unique_ptr<icu::DateFormat> formatter_;
    Reuse reuse_ = Reuse::None;
    OffsetSpan offsetSpan_;                                // where the last instant's offset holds
    std::unordered_map<std::int64_t, std::string> texts_;  // PerMinute and PerDay
    std::unordered_map<std::int64_t, Frame> frames_;       // MinuteAroundSecond and DayAroundTime
    std::array<std::string, 60> seconds_;                  // MinuteAroundSecond; "" until seen
    // The time of day alone, for a date-and-time text made of its day's frame and the time.
    std::unique_ptr<ReusableDateFormat> timeOfDay_;
};

}  // namespace sw::render
