// Which of the machine's addresses the proxy settings offer to the local
// network, and how an address is written with its port.
#include "app/platform/lan_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

struct LanCase {
  const char* name;
  std::vector<std::string> addresses;
  std::optional<std::string> chosen;
};

void PrintTo(const LanCase& lanCase, std::ostream* out) { *out << lanCase.name; }

class FirstLanAddressTest : public ::testing::TestWithParam<LanCase> {};

TEST_P(FirstLanAddressTest, SkipsLoopbackAndLinkLocalInSystemOrder) {
  EXPECT_EQ(firstLanAddress(GetParam().addresses), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, FirstLanAddressTest,
    ::testing::Values(
        LanCase{"ipv4AfterLoopback", {"127.0.0.1", "::1", "192.168.1.20"}, "192.168.1.20"},
        LanCase{"linkLocalOfBothFamiliesSkipped",
                {"169.254.3.4", "fe80::1c2d:3eff:fe4f:5a6b", "10.0.0.8"},
                "10.0.0.8"},
        LanCase{"ipv6WhenListedFirst", {"2001:db8::42", "192.168.1.20"}, "2001:db8::42"},
        LanCase{"onlyLoopbackAndLinkLocal", {"127.0.0.1", "::1", "fe80::1"}, std::nullopt},
        LanCase{"unreadableAndUnspecifiedSkipped", {"not an address", "0.0.0.0", "172.16.5.1"},
                "172.16.5.1"},
        LanCase{"none", {}, std::nullopt}));

TEST(HostAndPortTest, BracketsIpv6SoThePortStaysApart) {
  EXPECT_EQ(hostAndPort("192.168.1.20", 12450), "192.168.1.20:12450");
  EXPECT_EQ(hostAndPort("0.0.0.0", 12450), "0.0.0.0:12450");
  EXPECT_EQ(hostAndPort("2001:db8::42", 12450), "[2001:db8::42]:12450");
}

TEST(InterfaceAddressesTest, ListsTheLoopbackInterface) {
  const std::vector<std::string> addresses = interfaceAddresses();
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
}

}  // namespace
}  // namespace app
