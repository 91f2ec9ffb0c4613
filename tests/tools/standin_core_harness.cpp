/*
 * Sets up, starts and talks to a core process for tests. CoreWorkspace holds its files in a
 * temporary directory, and freeCorePorts and clientDocument supply a config that must be written
 * there before launchCore runs with its default arguments. The process needs a moment before its
 * ports accept, so callers wait with waitUntilListening or ClashApiClient::waitUntilAnswering.
 * After that the API client, TrafficStream and the two fetch functions reach it through its API
 * and its proxy port. Waiting is done by pumping the main loop, and the workspace has to outlive
 * the process, because its destructor deletes the config and the log.
 */
#include "tests/tools/standin_core_harness.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/runtime/gio_async.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/silent_tcp_server.h"

namespace standin_core {

namespace {

using nlohmann::ordered_json;
using testing_support::HttpReply;

// g_file_set_contents writes a temporary file and renames it into place, so a reader sees the old
// text or the new one, not a half-written mix. The length is passed explicitly, so text with
// embedded null bytes is written whole.
void writeFile(const std::string& path, const std::string& text) {
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    // Copied first, because freeing the error frees its message too.
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
}

// Deletes depth first, since g_rmdir removes empty directories only. Results are ignored: it is
// called from a destructor, where a leftover file is no reason to throw. g_dir_read_name leaves
// out the . and .. entries, so the recursion does not climb upwards.
void removeTree(const std::string& path) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) removeTree(path + "/" + name);
      g_dir_close(dir);
    }
    g_rmdir(path.c_str());
  } else {
    g_unlink(path.c_str());
  }
}

ordered_json nodeOutbound(const char* type, const char* tag, int port) {
  ordered_json node = {
      {"type", type}, {"tag", tag}, {"server", "127.0.0.1"}, {"server_port", port}};
  // vmess identifies its user by uuid, the other type used here by password. The std::string makes
  // this a comparison of text rather than of pointers.
  node[std::string(type) == "vmess" ? "uuid" : "password"] = "demo-credential";
  return node;
}

// Opens a raw connection through the core's mixed port and speaks HTTP over it by hand. GIO's http
// proxy support sends CONNECT, so this takes the tunnel path of the proxy and not its plain
// request forwarding. The path is taken by value because the coroutine can outlive the caller's
// string.
app::Task<TunnelReply> tunnelFetch(int mixedPort, int serverPort, std::string path) {
  GSocketClient* client = g_socket_client_new();
  const std::string proxy = "http://127.0.0.1:" + std::to_string(mixedPort);
  GProxyResolver* resolver = g_simple_proxy_resolver_new(proxy.c_str(), nullptr);
  g_socket_client_set_proxy_resolver(client, resolver);
  g_object_unref(resolver);
  const std::string target = "127.0.0.1:" + std::to_string(serverPort);
  // The lambda and the task are named locals, so they live in the coroutine frame while it is
  // suspended.
  const auto connect = [&](GAsyncReadyCallback done, gpointer data) {
    g_socket_client_connect_to_host_async(client, target.c_str(), 0, nullptr, done, data);
  };
  app::Task<app::AsyncResultPtr> connecting = app::gioAsync(connect);
  const app::AsyncResultPtr connected = co_await connecting;
  GError* error = nullptr;
  GSocketConnection* connection =
      g_socket_client_connect_to_host_finish(client, connected.get(), &error);
  // The connection holds its own reference, so the client can go before the result is looked at,
  // which covers the error path as well.
  g_object_unref(client);
  if (connection == nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("tunnel: " + message);
  }
  // The request is small: the socket takes it at once.
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: " + target + "\r\nConnection: close\r\n\r\n";
  g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), request.data(),
                            request.size(), nullptr, nullptr, nullptr);
  GOutputStream* answer = g_memory_output_stream_new_resizable();
  const auto read = [&](GAsyncReadyCallback done, gpointer data) {
    // Splicing ends when the server closes the stream, which the Connection: close header in the
    // request asks for. Closing the target is required too: g_memory_output_stream_steal_as_bytes
    // accepts a closed stream only.
    g_output_stream_splice_async(answer, g_io_stream_get_input_stream(G_IO_STREAM(connection)),
                                 G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET, G_PRIORITY_DEFAULT, nullptr,
                                 done, data);
  };
  app::Task<app::AsyncResultPtr> reading = app::gioAsync(read);
  const app::AsyncResultPtr readAll = co_await reading;
  // A failed read gives -1. It is judged further down, after the connection and the buffer have
  // been released, so the throw leaks neither.
  const gssize size = g_output_stream_splice_finish(answer, readAll.get(), nullptr);
  g_object_unref(connection);
  GBytes* bytes = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(answer));
  g_object_unref(answer);
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  // g_bytes_get_data may return null for an empty answer, and a std::string must not be built from
  // a null pointer.
  const std::string text(data ? data : "", length);
  g_bytes_unref(bytes);
  // The head ends at the first blank line. For HTTP/1.1 200 OK followed directly by the blank
  // line, headEnd is 15 and the body starts at 19. The body is kept as received, so a chunked
  // answer would still contain its chunk sizes.
  const std::size_t headEnd = text.find("\r\n\r\n");
  if (size < 0 || headEnd == std::string::npos) throw std::runtime_error("no answer in the tunnel");
  TunnelReply reply;
  SoupHTTPVersion version = SOUP_HTTP_1_1;
  char* reason = nullptr;
  soup_headers_parse_status_line(text.substr(0, text.find("\r\n")).c_str(), &version, &reply.status,
                                 &reason);
  g_free(reason);
  reply.body = text.substr(headEnd + 4);
  co_return reply;
}

}  // namespace

CoreWorkspace::CoreWorkspace() {
  GError* error = nullptr;
  // The six X characters are replaced to make a new directory, so workspaces that exist at the
  // same time do not share files.
  gchar* dir = g_dir_make_tmp("standin-core-XXXXXX", &error);
  if (dir == nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  dir_ = dir;
  g_free(dir);
  // The client unpacks the rule sets before it starts the core; their
  // content is not read.
  writeFile(path("geoip-cn.srs"), "SRS rule set");
  writeFile(path("geosite-cn.srs"), "SRS rule set");
}

CoreWorkspace::~CoreWorkspace() {
  removeTree(dir_);
}

void CoreWorkspace::writeConfig(const ordered_json& document) const {
  writeConfigText(document.dump(2));
}

// Writes the text unchecked, so a test can also give the core a config that is not valid JSON.
void CoreWorkspace::writeConfigText(const std::string& text) const {
  writeFile(configPath(), text);
}

CorePorts freeCorePorts() {
  // The two calls may return the same number, but the core needs a listener for each purpose, so
  // the API port is drawn again until they differ.
  CorePorts ports{testing_support::refusingLoopbackPort(), testing_support::refusingLoopbackPort()};
  while (ports.clashApi == ports.mixed) ports.clashApi = testing_support::refusingLoopbackPort();
  return ports;
}

// Builds the config for one core run. Entries refer to each other by tag, so renaming a group,
// node or rule set means changing the places that name it too. The ordered JSON type keeps the
// keys in the order written here.
ordered_json clientDocument(const CorePorts& ports, const CoreWorkspace& workspace) {
  // The file names passed in must be those the CoreWorkspace constructor creates.
  const auto ruleSet = [&](const char* tag, const char* file) {
    return ordered_json{
        {"tag", tag}, {"type", "local"}, {"format", "binary"}, {"path", workspace.path(file)}};
  };
  // dns-doh-360 is itself reached by host name and resolves it through dns-resolver, which holds
  // the UDP server alone. With dns-local as its resolver, a group that contains dns-doh-360, the
  // lookup could depend on itself. The hosts are loopback or names in the reserved example domain.
  return {
      {"log", {{"level", "warn"}}},
      {"ntp",
       {{"enabled", true}, {"server", "time.example"}, {"server_port", 123}, {"interval", "30m"}}},
      {"experimental",
       {{"cache_file", {{"enabled", true}, {"path", workspace.path("cache.db")}}},
        {"clash_api", {{"external_controller", "127.0.0.1:" + std::to_string(ports.clashApi)}}}}},
      {"dns",
       {{"servers", ordered_json::array(
                        {{{"type", "group"},
                          {"tag", "dns-local"},
                          {"servers", {"dns-udp-ten", "dns-doh-360"}}},
                         {{"type", "group"}, {"tag", "dns-resolver"}, {"servers", {"dns-udp-ten"}}},
                         {{"type", "https"},
                          {"tag", "dns-doh-360"},
                          {"server", "doh.example"},
                          {"domain_resolver", "dns-resolver"}},
                         {{"type", "udp"}, {"tag", "dns-udp-ten"}, {"server", "127.0.0.1"}}})},
        {"rules", ordered_json::array({{{"rule_set", "geosite-cn"}, {"server", "dns-local"}}})},
        {"final", "dns-local"},
        {"strategy", "ipv4_only"}}},
      {"inbounds", ordered_json::array({{{"type", "mixed"},
                                         {"tag", "mixed-in"},
                                         {"listen", "127.0.0.1"},
                                         {"listen_port", ports.mixed}}})},
      {"outbounds", ordered_json::array({{{"type", "selector"},
                                          {"tag", kSelector},
                                          {"outbounds", {kAutoGroup, kHongKongNode, kSlashNode}},
                                          {"interrupt_exist_connections", true}},
                                         {{"type", "urltest"},
                                          {"tag", kAutoGroup},
                                          {"outbounds", {kHongKongNode, kSlashNode}},
                                          {"url", "http://127.0.0.1:1/generate_204"},
                                          {"interval", "10m"},
                                          {"tolerance", 150}},
                                         nodeOutbound("vmess", kHongKongNode, 20001),
                                         nodeOutbound("trojan", kSlashNode, 20002),
                                         {{"type", "direct"}, {"tag", "direct"}},
                                         {{"type", "block"}, {"tag", "block"}}})},
      {"route",
       {{"final", kSelector},
        {"default_domain_resolver", "dns-local"},
        {"rules", ordered_json::array({{{"ip_is_private", true}, {"outbound", "direct"}},
                                       {{"clash_mode", "global"}, {"outbound", kSelector}},
                                       {{"rule_set", "geosite-cn"}, {"outbound", "direct"}},
                                       {{"rule_set", "geoip-cn"}, {"outbound", "direct"}}})},
        {"rule_set", ordered_json::array({ruleSet("geoip-cn", "geoip-cn.srs"),
                                          ruleSet("geosite-cn", "geosite-cn.srs")})}}}};
}

// Starts the program and returns at once, which does not mean that its ports are open yet. Its
// output goes to core.log in the workspace.
std::unique_ptr<testing_support::ChildProcess> launchCore(
    const CoreWorkspace& workspace, const std::map<std::string, std::string>& environment,
    std::optional<std::vector<std::string>> arguments) {
  std::vector<std::string> argv{STANDIN_CORE_PATH};
  // No value means the normal run with the workspace config, while an empty list is a value and
  // starts the program without arguments.
  const std::vector<std::string> runArguments =
      arguments.value_or(std::vector<std::string>{"run", "-c", workspace.configPath()});
  argv.insert(argv.end(), runArguments.begin(), runArguments.end());
  auto core = testing_support::ChildProcess::spawn(argv, environment, workspace.path("core.log"));
  if (!core) throw std::runtime_error("cannot start the stand-in core");
  return core;
}

// Returns false when the process is still running once the patience is used up; it does not stop
// the process.
bool waitForExit(const testing_support::ChildProcess& core, std::chrono::milliseconds patience) {
  return testing_support::pumpUntil([&] { return core.exited(); }, patience);
}

bool waitUntilListening(int port, std::chrono::milliseconds patience) {
  GSocketClient* client = g_socket_client_new();
  // Without this a proxy from the system settings could accept the connection and make a closed
  // port look open.
  g_socket_client_set_enable_proxy(client, FALSE);
  // A loopback connect is answered at once (accepted or refused), so a
  // blocking attempt does not hold the loop up.
  const auto accepted = [&] {
    // The error is not asked for, because a refusal is the expected result until the core listens.
    // An accepted probe is dropped at once without sending anything.
    GSocketConnection* connection = g_socket_client_connect_to_host(
        client, "127.0.0.1", static_cast<guint16>(port), nullptr, nullptr);
    if (connection) g_object_unref(connection);
    return connection != nullptr;
  };
  const bool listening = testing_support::pumpUntil(accepted, patience);
  g_object_unref(client);
  return listening;
}

// Returns the last line that is not blank, or an empty string if there is none. From a, b and a
// line with one space it returns b, since the blank line does not replace it.
std::string lastLine(const std::string& output) {
  std::string last;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // Text after the last line break counts as a line. start then becomes size plus one, which
    // ends the loop.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    start = end + 1;
  }
  return last;
}

// Gives the caller a session it must unref. A null resolver turns proxies off altogether, so
// requests to the core's API do not go through a proxy set on the machine.
SoupSession* directSession() {
  SoupSession* session = soup_session_new();
  soup_session_set_proxy_resolver(session, nullptr);
  return session;
}

ClashApiClient::ClashApiClient(int port, std::string secret)
    : port_(port), secret_(std::move(secret)), session_(directSession()) {}

ClashApiClient::~ClashApiClient() {
  g_object_unref(session_);
}

std::string ClashApiClient::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

HttpReply ClashApiClient::send(const std::string& method, const std::string& path,
                               const std::string& body,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
  testing_support::HttpRequest request{.method = method, .url = url(path), .body = body};
  request.headers = headers;
  // Without a secret no Authorization header is added, so a test can pass its own or none through
  // headers.
  if (!secret_.empty()) request.headers.emplace_back("Authorization", "Bearer " + secret_);
  std::optional<HttpReply> reply = testing_support::fetchWithin(session_, request);
  if (!reply) {
    // No answer in time is recorded as a test failure and becomes an empty reply, so callers need
    // no check for a missing one.
    ADD_FAILURE() << method << " " << path << ": no answer";
    return {};
  }
  return std::move(*reply);
}

// Asks for /configs until it answers 200. Any other status counts as not ready, so a wrong secret
// runs into the deadline and returns false instead of ending early.
bool ClashApiClient::waitUntilAnswering(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    testing_support::HttpRequest request{.url = url("/configs")};
    if (!secret_.empty()) request.headers.emplace_back("Authorization", "Bearer " + secret_);
    try {
      const auto reply = testing_support::fetchWithin(session_, request, patience);
      if (reply && reply->status == 200) return true;
    } catch (const std::runtime_error&) {
      // Not listening yet.
    }
    // The pause keeps the loop running and stops a refused port from being tried in a tight
    // circle.
    testing_support::pumpFor(std::chrono::milliseconds(50));
  }
  return false;
}

// Escapes a tag so that it stays one segment of a URL path. No reserved characters are exempted,
// so a slash is escaped as well, and non-ASCII text becomes percent-encoded bytes: a/b c turns
// into a%2Fb%20c and é into %C3%A9.
std::string pathSegment(const std::string& tag) {
  gchar* escaped = g_uri_escape_string(tag.c_str(), nullptr, FALSE);
  std::string segment = escaped;
  g_free(escaped);
  return segment;
}

// Takes over the caller's references to both objects; the destructor releases them. The signal
// holds a plain pointer to this object, which therefore has to keep its address while connected.
TrafficStream::TrafficStream(SoupSession* session, SoupWebsocketConnection* connection)
    : session_(session), connection_(connection) {
  g_signal_connect(connection_, "message", G_CALLBACK(&TrafficStream::onMessage), this);
}

TrafficStream::~TrafficStream() {
  // Disconnected first, so that no frame arriving during the close can reach an object that is
  // being destroyed.
  g_signal_handlers_disconnect_by_data(connection_, this);
  // libsoup does not allow closing a connection whose close was already sent, so one that is
  // closing or closed is left alone.
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  }
  g_object_unref(connection_);
  g_object_unref(session_);
}

// Makes the asynchronous handshake look synchronous by pumping the loop until its callback has
// run. status receives the HTTP status in either case, so after a null return the caller can still
// see how the server refused the upgrade. It must not be null.
std::unique_ptr<TrafficStream> TrafficStream::open(
    const std::string& url, unsigned* status,
    const std::vector<std::pair<std::string, std::string>>& headers) {
  SoupSession* session = directSession();
  SoupMessage* msg = soup_message_new(SOUP_METHOD_GET, url.c_str());
  for (const auto& [name, value] : headers) {
    soup_message_headers_replace(soup_message_get_request_headers(msg), name.c_str(),
                                 value.c_str());
  }
  GAsyncResult* result = nullptr;
  // The callback captures nothing, as a C function pointer requires, and gets the address of
  // result as its user data. It takes a reference because the result is otherwise only sure to
  // live until the callback returns.
  soup_session_websocket_connect_async(
      session, msg, nullptr, nullptr, G_PRIORITY_DEFAULT, nullptr,
      [](GObject*, GAsyncResult* res, gpointer out) {
        *static_cast<GAsyncResult**>(out) = G_ASYNC_RESULT(g_object_ref(res));
      },
      &result);
  testing_support::pumpUntil([&] { return result != nullptr; });
  SoupWebsocketConnection* connection =
      result ? soup_session_websocket_connect_finish(session, result, nullptr) : nullptr;
  *status = soup_message_get_status(msg);
  if (result) g_object_unref(result);
  g_object_unref(msg);
  // No stream takes the session over in this case, so it is released here.
  if (connection == nullptr) {
    g_object_unref(session);
    return nullptr;
  }
  return std::unique_ptr<TrafficStream>(new TrafficStream(session, connection));
}

void TrafficStream::onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self) {
  // Binary frames are skipped, so frames_ holds what came as text.
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  // The size is passed because the bytes need not end in a null. Text that is not JSON is stored
  // as a discarded value: an exception must not pass through the C code that emits the signal.
  static_cast<TrafficStream*>(self)->frames_.push_back(
      nlohmann::json::parse(data, data + size, nullptr, false));
}

// Fetches a URL through the mixed port, with the scheme choosing the proxy protocol the client
// speaks. An empty result has two causes: a timeout, which is left for the caller to judge, and a
// connection error, which is also recorded as a failure.
std::optional<HttpReply> fetchThroughProxy(const std::string& proxyScheme, int mixedPort,
                                           const std::string& url) {
  SoupSession* session = soup_session_new();
  const std::string proxy = proxyScheme + "://127.0.0.1:" + std::to_string(mixedPort);
  GProxyResolver* resolver = g_simple_proxy_resolver_new(proxy.c_str(), nullptr);
  soup_session_set_proxy_resolver(session, resolver);
  g_object_unref(resolver);
  std::optional<HttpReply> reply;
  try {
    reply = testing_support::fetchWithin(session, {.url = url});
  } catch (const std::runtime_error& e) {
    ADD_FAILURE() << "through the " << proxyScheme << " proxy: " << e.what();
  }
  g_object_unref(session);
  return reply;
}

std::optional<TunnelReply> fetchThroughTunnel(int mixedPort, int serverPort,
                                              const std::string& path) {
  try {
    // Errors thrown inside the coroutine surface here, where they become a recorded failure and an
    // empty result, so the calling test goes on.
    return testing_support::runToEnd(tunnelFetch(mixedPort, serverPort, path));
  } catch (const std::runtime_error& e) {
    ADD_FAILURE() << e.what();
    return std::nullopt;
  }
}

}  // namespace standin_core
