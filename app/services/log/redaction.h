#pragma once
// Keeps credentials out of every log line: the query string, user info and
// fragment of an address (subscription tokens travel there), and the values
// of Authorization headers, Bearer credentials and token= parameters. The
// logger applies it as its last pass, so the ring, the console and the
// exported log never see them; error texts that may carry an address go
// through it too.
#include <string>
#include <string_view>

namespace app {

std::string redactSecrets(std::string_view text);

}  // namespace app
