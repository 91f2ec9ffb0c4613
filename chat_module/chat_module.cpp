#include "chat_module/chat_module.h"

#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace {

// One data manager (and context) per folder, shared by the views and the
// clean-up, so a clean-up also reaches what a live view holds in memory.
WebKitWebContext* contextFor(const std::string& dataDir) {
  static std::map<std::string, WebKitWebContext*> contexts;
  if (auto it = contexts.find(dataDir); it != contexts.end()) return it->second;
  const std::string cache = dataDir + "/cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", dataDir.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  const std::string cookies = dataDir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  contexts[dataDir] = context;
  return context;
}

struct ViewState {
  ChatViewEvents events;
  std::string uri;
  std::string host;
  bool failed = false;
};

std::string hostOf(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return {};
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  g_uri_unref(parsed);
  return host;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<ViewState*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const bool userLink = webkit_navigation_action_get_navigation_type(action) ==
                        WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (newWindow || (userLink && hostOf(uri) != state->host)) {
    webkit_policy_decision_ignore(decision);
    if (state->events.openExternal) state->events.openExternal(state->events.data, uri);
    return TRUE;
  }
  return FALSE;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* state = static_cast<ViewState*>(data);
  // A navigation the policy turned away is not a failure of the chat.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FALSE;
  }
  state->failed = true;
  if (state->events.failed) state->events.failed(state->events.data, error ? error->message : "");
  // Handled: the page shows its own message instead of WebKit's error page.
  return TRUE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<ViewState*>(data);
  // A failure holds until the chat's address is asked for again: WebKit
  // may finish a blank page after it.
  if (event != WEBKIT_LOAD_FINISHED || state->failed) return;
  // A load WebKit refused outright (a blocked port, say) ends on a blank
  // page without a failure of its own.
  const char* shown = webkit_web_view_get_uri(view);
  if (shown == nullptr || hostOf(shown) != state->host) {
    state->failed = true;
    if (state->events.failed) state->events.failed(state->events.data, "the chat page was refused");
    return;
  }
  if (state->events.loaded) state->events.loaded(state->events.data);
}

}  // namespace

extern "C" {

GtkWidget* chat_view_new(const char* dataDir, const char* uri, const ChatViewEvents* events) {
  WebKitWebContext* context = contextFor(dataDir);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  auto* state = new ViewState{*events, uri, hostOf(uri)};
  g_object_set_data_full(G_OBJECT(view), "chat-state", state,
                         [](gpointer p) { delete static_cast<ViewState*>(p); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), state);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), state);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), state);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  return view;
}

// The chat's own address again: after a failure the view shows WebKit's
// error page, which a plain reload would reload.
void chat_view_reload(GtkWidget* view) {
  auto* state = static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), "chat-state"));
  state->failed = false;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), state->uri.c_str());
}

void chat_clear_data(const char* dataDir, void (*done)(void* data), void* data) {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(contextFor(dataDir));
  struct Pending {
    void (*done)(void*);
    void* data;
  };
  webkit_website_data_manager_clear(
      manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer p) {
        auto* pending = static_cast<Pending*>(p);
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        if (pending->done) pending->done(pending->data);
        delete pending;
      },
      new Pending{done, data});
}
}
