#include "app/exit_request_listener.h"

#include <glib-unix.h>

#include <csignal>
#include <exception>
#include <string>

#include "app/services/log/app_logger.h"
#include "app/services/quit_action.h"

namespace app {

namespace {

// The action's name as accelerators know it: in the application's group.
std::string detailedQuit() {
  return std::string("app.") + kQuitAction;
}

// Lets the session end once the handler is done; holds a reference to the
// application until then.
Task<void> answerSessionEnd(ExitRequestListener::Handler handler, GtkApplication* application,
                            guint inhibit) {
  // The handler is called inside the try as well as awaited there, so after a std::exception from
  // either step the inhibit and the reference are still released.
  try {
    Task<void> cleanup = handler();
    co_await cleanup;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Startup] clean-up before exit failed: ") + e.what());
  }
  if (inhibit != 0) gtk_application_uninhibit(application, inhibit);
  g_object_unref(application);
}

}  // namespace

ExitRequestListener::ExitRequestListener(Handler handler) : handler_(std::move(handler)) {
  sigterm_ = g_unix_signal_add(SIGTERM, &ExitRequestListener::onSignal, this);
  sigint_ = g_unix_signal_add(SIGINT, &ExitRequestListener::onSignal, this);
  if (GApplication* app = g_application_get_default(); app && GTK_IS_APPLICATION(app)) {
    application_ = GTK_APPLICATION(g_object_ref(app));
    queryEnd_ = g_signal_connect(application_, "query-end",
                                 G_CALLBACK(&ExitRequestListener::onQueryEnd), this);
    quit_ = g_simple_action_new(kQuitAction, nullptr);
    g_signal_connect(quit_, "activate", G_CALLBACK(&ExitRequestListener::onQuit), this);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(quit_));
    const gchar* accels[] = {"<Control>q", nullptr};
    gtk_application_set_accels_for_action(application_, detailedQuit().c_str(), accels);
  }
}

ExitRequestListener::~ExitRequestListener() {
  g_source_remove(sigterm_);
  g_source_remove(sigint_);
  if (application_ != nullptr) {
    g_signal_handler_disconnect(application_, queryEnd_);
    const gchar* none[] = {nullptr};
    gtk_application_set_accels_for_action(application_, detailedQuit().c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(application_), kQuitAction);
    g_signal_handlers_disconnect_by_data(quit_, this);
    g_object_unref(quit_);
    g_object_unref(application_);
  }
}

gboolean ExitRequestListener::onSignal(gpointer self) {
  static_cast<ExitRequestListener*>(self)->request(nullptr);
  // Stay installed: a second signal during the clean-up must not kill the
  // process half-way through it.
  return G_SOURCE_CONTINUE;
}

void ExitRequestListener::onQueryEnd(GtkApplication* application, gpointer self) {
  static_cast<ExitRequestListener*>(self)->request(application);
}

void ExitRequestListener::onQuit(GSimpleAction*, GVariant*, gpointer self) {
  static_cast<ExitRequestListener*>(self)->request(nullptr);
}

void ExitRequestListener::request(GtkApplication* sessionEnding) {
  if (requested_) return;
  requested_ = true;
  appLogger.info("[Startup] exit requested: clearing the proxy and stopping the core first");
  if (sessionEnding == nullptr) {
    detach(handler_());
    return;
  }
  const guint inhibit = gtk_application_inhibit(
      sessionEnding, nullptr, GTK_APPLICATION_INHIBIT_LOGOUT, "Clearing the system proxy");
  // The coroutine gets its own copy of the handler and its own reference to the application, so
  // neither depends on the listener while the clean-up is suspended.
  detach(answerSessionEnd(handler_, GTK_APPLICATION(g_object_ref(sessionEnding)), inhibit));
}

}  // namespace app
