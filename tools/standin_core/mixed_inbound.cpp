/*
 * Accepts connections through a GSocketService and starts a detached coroutine for each, so many
 * are served at once on the main loop. A connection has its own cancellable, listed in a shared
 * set from acceptance until its coroutine ends; destroying the inbound cancels those still listed.
 */
#include "tools/standin_core/mixed_inbound.h"

#include "tools/standin_core/proxy_session.h"

namespace standin_core {

namespace {

app::Task<void> serveTracked(ConnectionPtr client, std::shared_ptr<TrafficCounter> traffic,
                             std::shared_ptr<std::set<GCancellable*>> open, GCancellable* cancel) {
  app::Task<void> serving = serveProxyClient(std::move(client), std::move(traffic), cancel);
  co_await serving;
  // Reached after failures too, since serveProxyClient does not throw. The pointer leaves the set
  // before its reference is dropped, so the destructor cannot cancel a freed object.
  open->erase(cancel);
  g_object_unref(cancel);
}

}  // namespace

MixedInbound::MixedInbound(SocketPtr socket, std::shared_ptr<TrafficCounter> traffic)
    : service_(g_socket_service_new()), traffic_(std::move(traffic)) {
  GError* error = nullptr;
  if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service_), socket.get(), nullptr, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    // The destructor does not run when the constructor throws, so the service is released here.
    g_object_unref(service_);
    throw CoreError("start inbound/mixed: " + message);
  }
  g_signal_connect(service_, "incoming", G_CALLBACK(&MixedInbound::onIncoming), this);
  g_socket_service_start(service_);
}

MixedInbound::~MixedInbound() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  g_object_unref(service_);
  for (GCancellable* cancel : *open_) g_cancellable_cancel(cancel);
}

gboolean MixedInbound::onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                                  gpointer self) {
  auto* inbound = static_cast<MixedInbound*>(self);
  GCancellable* cancel = g_cancellable_new();
  // Listed before the coroutine starts, so its erase finds the entry however early it ends.
  inbound->open_->insert(cancel);
  ConnectionPtr client(G_SOCKET_CONNECTION(g_object_ref(connection)));
  app::detach(serveTracked(std::move(client), inbound->traffic_, inbound->open_, cancel));
  return TRUE;
}

}  // namespace standin_core
