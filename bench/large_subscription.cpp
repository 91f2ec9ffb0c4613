/*
 * Generates subscription text from the index alone, so every run measures the same input. The loop
 * picks region, host and protocol for each index, and the vmess form, a base64-encoded JSON body,
 * has its own helper.
 */
#include "bench/large_subscription.h"

#include "app/platform/base64.h"

namespace bench {
namespace {

// Already percent-encoded, because they are pasted into URL fragments as they stand.
constexpr const char* kRegions[] = {"%E9%A6%99%E6%B8%AF", "%E6%97%A5%E6%9C%AC", "US%20West",
                                    "%E6%96%B0%E5%8A%A0%E5%9D%A1", "Taiwan"};
constexpr const char* kUuid = "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c";

// `name` goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string vmessLink(int i, const std::string& name) {
  const std::string body = R"({"v":"2","ps":")" + name + R"(","add":"v)" + std::to_string(i) +
                           R"(.example.net","port":"443","id":")" + kUuid +
                           R"(","aid":"0","scy":"auto","net":"ws","type":"none","host":"cdn.example.net","path":"/ws","tls":"tls","sni":"cdn.example.net"})";
  return "vmess://" + app::base64Encode(body);
}

}  // namespace

std::string largeSubscriptionLinks(int count) {
  std::string links;
  for (int i = 0; i < count; ++i) {
    // Five regions against six protocols: a pairing returns after 30 links, so 2 and 32 are both
    // trojan links with "US%20West".
    const std::string region = kRegions[i % 5];
    const std::string number = std::to_string(i);
    const std::string host = "n" + number + ".example.net";
    switch (i % 6) {
      case 0:
        links += "vless://" + std::string(kUuid) + "@" + host +
                 ":443?type=tcp&security=reality&sni=www.example.com&fp=chrome&pbk=Zm9vYmFyYmF6"
                 "&sid=6ba85179&flow=xtls-rprx-vision#" + region + "%20" + number;
        break;
      case 1:
        links += vmessLink(i, "Node " + number);
        break;
      case 2:
        links += "trojan://pass" + number + "@" + host + ":443?sni=" + host +
                 "&type=ws&path=%2Ftrojan&allowInsecure=0#" + region + "+" + number;
        break;
      case 3:
        links += "ss://" + app::base64Encode("2022-blake3-aes-128-gcm:c2VydmVyLWtleQ==:dXNlcg==") +
                 "@" + host + ":8388#" + region + "%20SS%20" + number;
        break;
      case 4:
        // Keeps the last address group between 1 and 9000, at most four digits as IPv6 requires.
        // Index 9004 gives 5 again, like index 4, but password and name still differ.
        links += "hysteria2://pw" + number + "@[2001:db8::" + std::to_string(i % 9000 + 1) +
                 "]:8443/?sni=" + host + "&insecure=0&obfs=salamander&obfs-password=ob#" + region +
                 "%20HY2%20" + number;
        break;
      default:
        links += "anytls://pw" + number + "@" + host + ":443/?sni=" + host +
                 "&insecure=1#" + region + "%20AnyTLS%20" + number;
    }
    links += "\n";
  }
  return links;
}

}  // namespace bench
