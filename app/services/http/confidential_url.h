#pragma once
// Whether what is sent to an address stays between this program and that
// server: https, or plain http to this machine's own loopback (a local demo
// or development panel). Credentials go nowhere else.
#include <string_view>

namespace app {

bool isConfidentialUrl(std::string_view url);

}  // namespace app
