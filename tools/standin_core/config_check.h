#pragma once
// Reading and checking the configuration document as the core does before it
// starts: a document it cannot run is refused with one message, which becomes
// the core's error line.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin_core {

// A failure of the core; what() is its error line without the level prefix.
class CoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ListenAddress {
  std::string host;  // an IP address literal
  int port = 0;

  std::string text() const;  // "127.0.0.1:12450", "[::1]:12450"
  bool operator==(const ListenAddress&) const = default;
};

struct Outbound {
  std::string tag;
  std::string type;
  std::vector<std::string> members;  // groups only, in document order
  std::string defaultMember;         // a selector's "default"; "" when none
};

struct CoreConfig {
  ListenAddress mixedInbound;
  bool hasTun = false;
  std::optional<ListenAddress> clashApi;  // experimental.clash_api.external_controller
  std::string clashApiSecret;             // "" when the document sets none
  std::optional<std::string> cacheFile;   // experimental.cache_file.path, when enabled
  std::vector<Outbound> outbounds;        // in document order
};

// Reads and checks the document at `path`, down to the existence of its local
// rule-set files; throws CoreError with the core's message.
CoreConfig loadCoreConfig(const std::string& path);

}  // namespace standin_core
