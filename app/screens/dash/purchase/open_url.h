#pragma once
// Hands a web address (a payment page) to the desktop's default handler,
// normally the web browser.
#include <string>

namespace app {

// Returns once the desktop has taken the address. Throws when the text is
// no http or https address (an answer from the panel must not launch other
// kinds of handler) or when the desktop cannot open it.
void _openUrl(const std::string& address);

}  // namespace app
