#pragma once
// The keys a build may set in `config`, and how each value is stored in the
// program. Shared by the settings generator (which refuses unknown keys and
// obfuscates) and by `config` (which de-obfuscates), so both agree on one list.
#include <array>
#include <optional>
#include <string_view>

namespace app {

enum class StoredAs {
  Plain,       // used exactly as stored
  Obfuscated,  // always stored obfuscated, de-obfuscated when `config` is created
  Optional,    // stored in plain by this build, but de-obfuscated when it carries the "~" form
};

struct ConfigKey {
  std::string_view name;
  StoredAs storedAs;
};

inline constexpr std::array kConfigKeys{
    ConfigKey{"dns_api_list", StoredAs::Obfuscated},
    ConfigKey{"oss_api_list", StoredAs::Obfuscated},
    ConfigKey{"fallback_api", StoredAs::Obfuscated},
    ConfigKey{"title", StoredAs::Plain},
    ConfigKey{"theme", StoredAs::Plain},
    ConfigKey{"crisp_id", StoredAs::Obfuscated},
    ConfigKey{"ua", StoredAs::Plain},
    ConfigKey{"sub_suffix", StoredAs::Plain},
    ConfigKey{"show_region_groups", StoredAs::Plain},
    ConfigKey{"api_secret", StoredAs::Obfuscated},
    ConfigKey{"update_url", StoredAs::Obfuscated},
    ConfigKey{"show_traffic_log", StoredAs::Plain},
    ConfigKey{"api_prefix", StoredAs::Plain},
    ConfigKey{"show_ticket", StoredAs::Plain},
    ConfigKey{"allow_create_ticket", StoredAs::Plain},
    ConfigKey{"backend_type", StoredAs::Plain},
    ConfigKey{"show_debug_log", StoredAs::Plain},
    ConfigKey{"use_dot_map", StoredAs::Plain},
    ConfigKey{"node_filter", StoredAs::Plain},
    ConfigKey{"api_encrypt", StoredAs::Plain},
    ConfigKey{"website_url", StoredAs::Optional},
};

inline constexpr std::optional<StoredAs> storedAs(std::string_view key) {
  for (const ConfigKey& k : kConfigKeys) {
    if (k.name == key) return k.storedAs;
  }
  return std::nullopt;
}

}  // namespace app
