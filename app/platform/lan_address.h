#pragma once
// This machine's addresses as other hosts of the local network reach it.
#include <optional>
#include <string>
#include <vector>

namespace app {

// The addresses of the network interfaces, IPv4 and IPv6, in the order the
// system lists interfaces and their addresses. Empty when they cannot be
// listed.
std::vector<std::string> interfaceAddresses();

// The first of `addresses` that is neither a loopback nor a link-local
// address (nor unreadable); none when there is no such address.
std::optional<std::string> firstLanAddress(const std::vector<std::string>& addresses);

// "host:port", with an IPv6 host in brackets so the port stays apart.
std::string hostAndPort(const std::string& host, int port);

}  // namespace app
