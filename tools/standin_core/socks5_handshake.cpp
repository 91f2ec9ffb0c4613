/*
 * Parses and builds the SOCKS5 messages as plain functions on bytes, with no I/O or stored state.
 * Both parsers return nothing while the message is incomplete and report its length once it is
 * whole, so the caller can read more, call again with the full buffer and then drop what was used.
 */
#include "tools/standin_core/socks5_handshake.h"

#include <gio/gio.h>

namespace standin_core::socks5 {

namespace {

constexpr unsigned char kNoAuthentication = 0x00;
constexpr unsigned char kNoAcceptableMethod = 0xFF;
constexpr unsigned char kConnect = 0x01;
constexpr unsigned char kIpv4 = 0x01;
constexpr unsigned char kDomainName = 0x03;
constexpr unsigned char kIpv6 = 0x04;

// Plain char may be signed; without the cast a length byte of 200 would read as -56.
unsigned char byteAt(std::string_view data, std::size_t index) {
  return static_cast<unsigned char>(data[index]);
}

// No length reaches GLib, which reads as many bytes as the family needs: the caller must pass 4
// for IPv4 or 16 for IPv6.
std::string addressText(std::string_view bytes, GSocketFamily family) {
  GInetAddress* address =
      g_inet_address_new_from_bytes(reinterpret_cast<const guint8*>(bytes.data()), family);
  gchar* text = g_inet_address_to_string(address);
  std::string result = text;
  g_free(text);
  g_object_unref(address);
  return result;
}

}  // namespace

std::optional<Greeting> parseGreeting(std::string_view data) {
  if (data.size() < 2) return std::nullopt;
  if (data[0] != kVersion) throw std::runtime_error("not a SOCKS5 greeting");
  // The second byte is the number of methods: 05 02 00 02 gives length 4 and offers no
  // authentication.
  const std::size_t length = 2 + byteAt(data, 1);
  if (data.size() < length) return std::nullopt;
  Greeting greeting{.length = length};
  for (std::size_t i = 2; i < length; ++i) {
    if (byteAt(data, i) == kNoAuthentication) greeting.offersNoAuthentication = true;
  }
  return greeting;
}

std::string methodChoice(bool noAuthentication) {
  return {kVersion, static_cast<char>(noAuthentication ? kNoAuthentication : kNoAcceptableMethod)};
}

std::optional<Request> parseRequest(std::string_view data) {
  // VER CMD RSV ATYP, the address, then the port in two bytes.
  if (data.size() < 5) return std::nullopt;
  // Version, command and address type are judged from the first five bytes, so a bad request is
  // refused without waiting for its rest.
  if (data[0] != kVersion) throw Refusal(Reply::kGeneralFailure, "not a SOCKS5 request");
  if (byteAt(data, 1) != kConnect) {
    throw Refusal(Reply::kCommandNotSupported, "only CONNECT is supported");
  }
  std::size_t addressStart = 4;
  std::size_t addressLength = 0;
  switch (byteAt(data, 3)) {
    case kIpv4:
      addressLength = 4;
      break;
    case kIpv6:
      addressLength = 16;
      break;
    case kDomainName:
      // A domain name is preceded by its length byte, so it starts one byte later.
      addressStart = 5;
      addressLength = byteAt(data, 4);
      break;
    default:
      throw Refusal(Reply::kAddressTypeNotSupported, "unknown address type");
  }
  // An IPv4 request takes 4 + 4 + 2 = 10 bytes, one for an 11-letter name 5 + 11 + 2 = 18.
  const std::size_t length = addressStart + addressLength + 2;
  if (data.size() < length) return std::nullopt;
  const std::string_view address = data.substr(addressStart, addressLength);
  Request request{.length = length};
  switch (byteAt(data, 3)) {
    case kIpv4:
      request.host = addressText(address, G_SOCKET_FAMILY_IPV4);
      break;
    case kIpv6:
      request.host = addressText(address, G_SOCKET_FAMILY_IPV6);
      break;
    default:
      request.host = std::string(address);
  }
  // The port is big-endian: 01 BB is 1 * 256 + 187 = 443.
  request.port = static_cast<guint16>(byteAt(data, length - 2) << 8 | byteAt(data, length - 1));
  if (request.host.empty() || request.port == 0) {
    throw Refusal(Reply::kHostUnreachable, "no destination in the request");
  }
  return request;
}

std::string reply(Reply code) {
  return {kVersion, static_cast<char>(code), 0x00, static_cast<char>(kIpv4), 0, 0, 0, 0, 0, 0};
}

}  // namespace standin_core::socks5
