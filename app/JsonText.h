#pragma once

#include <boost/json/value.hpp>
#include <string>

namespace sw::app {

// Appends the value's compact JSON text, making room for all of it at once: a reply that carries a
// relayed body is large, and growing by doubling would hold up to three copies of it for a moment.
void appendJsonText(std::string& out, const boost::json::value& value);

}  // namespace sw::app
