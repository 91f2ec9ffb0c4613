/*
 * Carries one client from its first byte to the end of the relay. A handshake coroutine for the
 * detected protocol reduces the request to a common Handshake, then serve connects, answers in the
 * client's protocol, sends on what is already buffered and starts the relay. Handshakes refuse bad
 * requests themselves and then throw, so serve continues only with a usable destination. Errors
 * that escape end in serveProxyClient.
 */
#include "tools/standin_core/proxy_session.h"

#include <optional>
#include <string>

#include "tools/standin_core/http_proxy_request.h"
#include "tools/standin_core/relay.h"
#include "tools/standin_core/socks5_handshake.h"

namespace standin_core {

namespace {

enum class Dialect { kSocks5, kHttpTunnel, kHttpForward };

struct Handshake {
  Dialect dialect = Dialect::kSocks5;
  std::string host;
  guint16 port = 0;
  // Bytes already read that belong to the destination: for a forwarded request the rewritten head
  // and any body received with it, otherwise whatever the client sent right behind its handshake.
  std::string toDestination;  // sent before the relay starts
};

GInputStream* inputOf(GSocketConnection* connection) {
  return g_io_stream_get_input_stream(G_IO_STREAM(connection));
}

GOutputStream* outputOf(GSocketConnection* connection) {
  return g_io_stream_get_output_stream(G_IO_STREAM(connection));
}

// Appends what arrives next; a client that leaves mid-handshake ends it.
app::Task<void> receiveMore(GSocketConnection* client, std::string& received,
                            GCancellable* cancel) {
  app::Task<std::string> reading = readSome(inputOf(client), cancel);
  const std::string more = co_await reading;
  if (more.empty()) throw IoError("the client left during the handshake", G_IO_ERROR_CLOSED);
  received += more;
}

app::Task<Handshake> socksHandshake(GSocketConnection* client, std::string received,
                                    GCancellable* cancel) {
  std::optional<socks5::Greeting> greeting;
  // A message may arrive in pieces, so parsing restarts on the whole buffer after each read until
  // it is complete.
  while (!(greeting = socks5::parseGreeting(received))) {
    app::Task<void> more = receiveMore(client, received, cancel);
    co_await more;
  }
  // Removes just the greeting; a client may have sent its request in the same packet, and those
  // bytes must stay for parseRequest.
  received.erase(0, greeting->length);
  app::Task<void> choosing =
      writeAll(outputOf(client), socks5::methodChoice(greeting->offersNoAuthentication), cancel);
  co_await choosing;
  // Thrown only after the choice is written, so the client learns that none of its methods was
  // accepted.
  if (!greeting->offersNoAuthentication) {
    throw IoError("the client offers no method without authentication", G_IO_ERROR_FAILED);
  }
  std::optional<socks5::Request> request;
  // The refusal is kept and answered after the try block, because co_await is not allowed inside a
  // catch handler.
  std::optional<socks5::Reply> refused;
  try {
    while (!(request = socks5::parseRequest(received))) {
      app::Task<void> more = receiveMore(client, received, cancel);
      co_await more;
    }
  } catch (const socks5::Refusal& refusal) {
    refused = refusal.reply();
  }
  if (refused) {
    app::Task<void> refusing = writeAll(outputOf(client), socks5::reply(*refused), cancel);
    co_await refusing;
    throw IoError("refused a SOCKS5 request", G_IO_ERROR_NOT_SUPPORTED);
  }
  co_return Handshake{Dialect::kSocks5, request->host, request->port,
                      received.substr(request->length)};
}

app::Task<Handshake> httpHandshake(GSocketConnection* client, std::string received,
                                   GCancellable* cancel) {
  std::optional<HttpProxyRequest> request;
  // Carries the status out of the handler, where the answer cannot be awaited.
  std::optional<unsigned> refused;
  try {
    while (!(request = parseHttpProxyRequest(received))) {
      app::Task<void> more = receiveMore(client, received, cancel);
      co_await more;
    }
  } catch (const HttpProxyRefusal& refusal) {
    refused = refusal.status();
  }
  if (refused) {
    app::Task<void> refusing = writeAll(outputOf(client), httpProxyAnswer(*refused), cancel);
    co_await refusing;
    throw IoError("refused an HTTP proxy request", G_IO_ERROR_NOT_SUPPORTED);
  }
  // For a tunnel forwardedHead is empty, so only bytes past the head remain. headLength counts the
  // head as received, not the rewritten one.
  co_return Handshake{request->tunnel ? Dialect::kHttpTunnel : Dialect::kHttpForward, request->host,
                      request->port, request->forwardedHead + received.substr(request->headLength)};
}

// What the client is told once the destination is reached, or not.
std::string answerFor(Dialect dialect, std::optional<GIOErrorEnum> failure) {
  if (dialect == Dialect::kSocks5) {
    if (!failure) return socks5::reply(socks5::Reply::kSucceeded);
    switch (*failure) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return socks5::reply(socks5::Reply::kConnectionRefused);
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return socks5::reply(socks5::Reply::kHostUnreachable);
      default:
        return socks5::reply(socks5::Reply::kGeneralFailure);
    }
  }
  // A timeout gives 504 and other failures 502. SOCKS5 has no such distinction above: a timeout
  // falls to the general failure.
  if (failure) return httpProxyAnswer(*failure == G_IO_ERROR_TIMED_OUT ? 504 : 502);
  // A forwarded request gets the destination's own answer.
  return dialect == Dialect::kHttpTunnel ? httpProxyAnswer(200) : "";
}

app::Task<void> serve(GSocketConnection* client, TrafficCounter& traffic, GCancellable* cancel) {
  app::Task<std::string> firstBytes = readSome(inputOf(client), cancel);
  std::string received = co_await firstBytes;
  // The client closed without sending anything, so there is no protocol to answer in.
  if (received.empty()) co_return;
  // The first byte is only inspected, not consumed: both parsers expect the message from its
  // start.
  app::Task<Handshake> handshaking = received[0] == socks5::kVersion
                                         ? socksHandshake(client, std::move(received), cancel)
                                         : httpHandshake(client, std::move(received), cancel);
  const Handshake handshake = co_await handshaking;

  ConnectionPtr destination;
  std::optional<GIOErrorEnum> failure;
  try {
    app::Task<ConnectionPtr> connecting = connectTcp(handshake.host, handshake.port, cancel);
    destination = co_await connecting;
  } catch (const IoError& error) {
    // Not rethrown: the client still has to be told, in its own protocol, that the destination was
    // not reached.
    failure = error.code();
  }
  const std::string answer = answerFor(handshake.dialect, failure);
  // Sent before any relayed byte, as the client reads the answer first. It is empty for a
  // forwarded request that connected.
  if (!answer.empty()) {
    app::Task<void> answering = writeAll(outputOf(client), answer, cancel);
    co_await answering;
  }
  if (failure) co_return;
  if (!handshake.toDestination.empty()) {
    const std::size_t size = handshake.toDestination.size();
    app::Task<void> sending =
        writeAll(outputOf(destination.get()), handshake.toDestination, cancel);
    co_await sending;
    // The relay never sees these bytes, so they are counted here. A forwarded head counts with its
    // rewritten size.
    traffic.countUp(size);
  }
  app::Task<void> relaying = relayBothWays(client, destination.get(), traffic, cancel);
  co_await relaying;
}

}  // namespace

app::Task<void> serveProxyClient(ConnectionPtr client, std::shared_ptr<TrafficCounter> traffic,
                                 GCancellable* cancel) {
  try {
    app::Task<void> serving = serve(client.get(), *traffic, cancel);
    co_await serving;
  } catch (const std::exception&) {
    // A client or destination going away ends this connection only.
  }
}

}  // namespace standin_core
