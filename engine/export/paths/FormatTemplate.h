#pragma once

#include <string>
#include <string_view>

namespace sw::exporter {

// The output path template of one of several formats exported together: a template naming a file
// ("exports/%C.html") takes the format's own extension ("exports/%C.json"), so each format gets
// its own file; a template naming a folder is the same for every format.
std::string templateForFormat(std::string_view pathTemplate, std::string_view extension);

}  // namespace sw::exporter
