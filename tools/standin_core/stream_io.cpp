/*
 * Turns GIO's callback-style reads, writes and connects into coroutines. Each one wraps the
 * asynchronous call in a lambda, hands it to app::gioAsync, suspends until the result arrives and
 * passes that to the matching finish function. A failure reported there leaves as an exception
 * through throwError.
 */
#include "tools/standin_core/stream_io.h"

namespace standin_core {

namespace {

// Takes ownership of the error, so message and code are copied out before it is freed. Codes have
// meaning only within their domain: a resolver error, for example, becomes G_IO_ERROR_FAILED.
[[noreturn]] void throwError(GError* error) {
  const std::string message = error->message;
  const auto code =
      error->domain == G_IO_ERROR ? static_cast<GIOErrorEnum>(error->code) : G_IO_ERROR_FAILED;
  g_error_free(error);
  throw IoError(message, code);
}

}  // namespace

app::Task<std::string> readSome(GInputStream* stream, GCancellable* cancel, std::size_t limit) {
  std::string buffer(limit, '\0');
  // Capturing by reference works because the buffer and parameters live in the coroutine frame,
  // which outlasts the suspension.
  const auto read = [&](GAsyncReadyCallback done, gpointer data) {
    g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, cancel,
                              done, data);
  };
  app::Task<app::AsyncResultPtr> reading = app::gioAsync(read);
  const app::AsyncResultPtr result = co_await reading;
  GError* error = nullptr;
  const gssize size = g_input_stream_read_finish(stream, result.get(), &error);
  if (size < 0) throwError(error);
  // A read may deliver less than asked: if 300 bytes arrive for a limit of 16384, the string
  // shrinks to 300.
  buffer.resize(static_cast<std::size_t>(size));
  co_return buffer;
}

// Takes the data by value so that the bytes stay in place while GIO writes them.
app::Task<void> writeAll(GOutputStream* stream, std::string data, GCancellable* cancel) {
  const auto write = [&](GAsyncReadyCallback done, gpointer callbackData) {
    g_output_stream_write_all_async(stream, data.data(), data.size(), G_PRIORITY_DEFAULT, cancel,
                                    done, callbackData);
  };
  app::Task<app::AsyncResultPtr> writing = app::gioAsync(write);
  const app::AsyncResultPtr result = co_await writing;
  GError* error = nullptr;
  if (!g_output_stream_write_all_finish(stream, result.get(), nullptr, &error)) throwError(error);
}

app::Task<ConnectionPtr> connectTcp(std::string host, guint16 port, GCancellable* cancel) {
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_enable_proxy(client, FALSE);
  GSocketConnectable* destination = g_network_address_new(host.c_str(), port);
  const auto connect = [&](GAsyncReadyCallback done, gpointer data) {
    g_socket_client_connect_async(client, destination, cancel, done, data);
  };
  app::Task<app::AsyncResultPtr> connecting = app::gioAsync(connect);
  const app::AsyncResultPtr result = co_await connecting;
  GError* error = nullptr;
  ConnectionPtr connection(g_socket_client_connect_finish(client, result.get(), &error));
  // Released before the check, so the failure path frees them too.
  g_object_unref(destination);
  g_object_unref(client);
  if (!connection) throwError(error);
  co_return connection;
}

}  // namespace standin_core
