#pragma once

#include <string_view>

namespace sw::net {

// The public web root certificate authorities the client trusts, as concatenated PEM.
std::string_view rootCertificatesPem();

}  // namespace sw::net
