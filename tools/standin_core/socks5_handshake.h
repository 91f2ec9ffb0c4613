#pragma once
// SOCKS version 5 as proxy clients speak it to the mixed inbound: a greeting
// that offers authentication methods, then one request. The inbound serves
// "no authentication" and CONNECT.
#include <glib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace standin_core::socks5 {

constexpr char kVersion = 0x05;

enum class Reply : unsigned char {
  kSucceeded = 0x00,
  kGeneralFailure = 0x01,
  kHostUnreachable = 0x04,
  kConnectionRefused = 0x05,
  kCommandNotSupported = 0x07,
  kAddressTypeNotSupported = 0x08,
};

// A request the inbound refuses, with the reply that tells the client why.
class Refusal : public std::runtime_error {
 public:
  Refusal(Reply reply, const std::string& what) : std::runtime_error(what), reply_(reply) {}
  Reply reply() const { return reply_; }

 private:
  Reply reply_;
};

struct Greeting {
  std::size_t length = 0;  // bytes of the greeting
  bool offersNoAuthentication = false;
};

// None while the greeting is incomplete; throws std::runtime_error when the
// bytes are not a SOCKS5 greeting.
std::optional<Greeting> parseGreeting(std::string_view data);

// The inbound's choice of method: "no authentication", or none acceptable.
std::string methodChoice(bool noAuthentication);

struct Request {
  std::size_t length = 0;  // bytes of the request
  std::string host;        // a domain name or an IP address literal
  guint16 port = 0;
};

// None while the request is incomplete; throws Refusal for a request the
// inbound does not serve.
std::optional<Request> parseRequest(std::string_view data);

// A reply to the request; the bound address is given as 0.0.0.0:0.
std::string reply(Reply code);

}  // namespace standin_core::socks5
