#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Runs a test in a given time zone and restores the previous one afterwards.
class TimeZoneGuard {
  public:
    explicit TimeZoneGuard(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            previous_ = previous;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

  private:
    std::optional<std::string> previous_;
};
