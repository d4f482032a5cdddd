#pragma once

#include <cstdint>
#include <string>

namespace sw::exporter {

// A moment as an export's time bounds are written (ExportOptions::after, before): local time
// "YYYY/MM/DD HH:MM:SS".
std::string boundAt(std::int64_t epochMs);

}  // namespace sw::exporter
