#pragma once
// The public services the program uses unless the settings file names others
// under "implementation". `member` is the field of app::ImplementationSettings
// that the generated source assigns, so a renamed field fails the build.
#include <array>
#include <string_view>

namespace settings_codegen {

struct ImplementationText {
  std::string_view path;  // key in "implementation", nested objects joined with "."
  std::string_view member;
  std::string_view publicDefault;
};

inline constexpr std::string_view kDohResolversKey = "doh_resolvers";

// Two resolvers are addressed by IP literal so that discovery still works
// where name resolution itself is tampered with.
inline constexpr std::array<std::string_view, 5> kDefaultDohResolvers{
    "https://1.12.12.12/dns-cn",    "https://1.1.1.1/dns-query",      "https://dns.google/resolve",
    "https://doh.360.cn/dns-query", "https://dns.alidns.com/resolve",
};

inline constexpr std::array kImplementationTexts{
    ImplementationText{"ip_location_primary", "ipLocationPrimary", "http://ip-api.com"},
    ImplementationText{"ip_location_secondary", "ipLocationSecondary", "https://api.ip.sb"},
    ImplementationText{"connectivity_test_url", "connectivityTestUrl",
                       "https://www.gstatic.com/generate_204"},
    ImplementationText{"tile_url_base", "tileUrlBase", "https://basemaps.cartocdn.com"},
    ImplementationText{"ruleset_base_url", "rulesetBaseUrl", "https://raw.githubusercontent.com"},
    ImplementationText{"ntp_server", "ntpServer", "ntp.tencent.com"},
    ImplementationText{"live_chat_url", "liveChatUrl",
                       "https://go.crisp.chat/chat/embed/?website_id="},
    ImplementationText{"dns.doh_tencent", "dns.dohTencent", "1.12.12.12"},
    ImplementationText{"dns.doh_ali", "dns.dohAli", "223.5.5.5"},
    ImplementationText{"dns.doh_360", "dns.doh360", "doh.360.cn"},
    ImplementationText{"dns.doh_onedns", "dns.dohOnedns", "doh-pure.onedns.net"},
    ImplementationText{"dns.udp_tencent", "dns.udpTencent", "119.29.29.29"},
    ImplementationText{"dns.dot_dnspod", "dns.dotDnspod", "dot.pub"},
    ImplementationText{"dns.dot_ali", "dns.dotAli", "dns.alidns.com"},
};

}  // namespace settings_codegen
