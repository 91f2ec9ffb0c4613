#pragma once
// How the demo panel behaves: which panel kind it plays, whether bodies travel
// encrypted, and the faults a test injects. Every field may be changed while
// the panel runs; the next request sees the change.
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace demo_panel {

// The three panel kinds differ in their node objects, plan prices, gift-card
// endpoint, deposit and auto-renewal support, and ticket reply states.
enum class PanelKind { XBoard, V2Board, XiaoV2Board };

std::string_view kindName(PanelKind kind);
// "XBoard", "V2Board" or "XiaoV2Board" exactly; anything else is none.
std::optional<PanelKind> parseKind(std::string_view text);

// A fault for one path. The delay comes first; then `neverAnswers`, a status,
// or a malformed body replaces the real answer.
struct Fault {
  std::chrono::milliseconds delay{0};
  bool neverAnswers = false;
  int status = 0;  // non-zero: answer this status with {"message": message}
  std::string message;
  bool malformed = false;  // 200 with a body that is not JSON
};

struct DemoPanelOptions {
  int port = 0;  // 0: any free port
  std::string apiPrefix = "api/v1/";
  PanelKind kind = PanelKind::XiaoV2Board;
  // Non-empty: POST bodies must arrive encrypted with it and every JSON
  // answer leaves encrypted.
  std::string passphrase;
  // Keyed by the path below the API prefix ("user/info"), "sub" for the
  // subscription text, or "*" for every path without a fault of its own.
  std::map<std::string, Fault> faults;
  // Keyed like `faults`: this body is answered with status 200 instead of the
  // seeded data, after the sign-in check (for shapes the seed does not have).
  std::map<std::string, nlohmann::json> cannedAnswers;
  // The sign-in answer carries `auth_data` null, and the `token` is what
  // the client must send instead.
  bool loginWithoutAuthData = false;
  // Support staff answer a user's ticket message after this long; zero: never.
  std::chrono::milliseconds staffReplyAfter{0};
  // Where the panel's e-mails (verification codes) are delivered; the demo
  // has no mail server. None: they are dropped.
  std::function<void(const std::string& to, const std::string& text)> mailbox;
};

// The prefix as the client normalises it: no leading or trailing "/", then
// one "/" appended unless empty.
std::string normalizePrefix(std::string_view prefix);

}  // namespace demo_panel
