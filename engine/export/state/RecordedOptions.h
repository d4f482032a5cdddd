#pragma once

#include <boost/json/object.hpp>
#include <string>

#include "engine/export/ExportOptions.h"

namespace sw::exporter {

// The options that shape the bytes of an output in `format`, as its state records them: a run that
// adds to the output must ask for the same. The bounds are left out: a sync moves the end on, and a
// resume takes the recorded ones.
boost::json::object recordedOptions(const DocumentFormat& format, const ExportOptions& options,
                                    const std::string& partitionText);

}  // namespace sw::exporter
