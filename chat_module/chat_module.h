#pragma once
// The live chat's web view, built as a module of its own (libchat_view.so)
// so that WebKit is loaded only when a user opens the chat. The application
// reaches it through these C entry points, looked up with GModule.
#include <gtk/gtk.h>

extern "C" {

struct ChatViewEvents {
  void* data;
  void (*loaded)(void* data);
  void (*failed)(void* data, const char* reason);
  // A link that leaves the chat: the application opens it in the browser.
  void (*openExternal)(void* data, const char* uri);
};

// A web view showing `uri`, keeping its cookies and storage under
// `dataDir`. Only navigation on the chat's own host stays inside; the
// events' data must outlive the view.
typedef GtkWidget* (*ChatViewNew)(const char* dataDir, const char* uri, const ChatViewEvents* events);
// Loads the chat's address again (a retry).
typedef void (*ChatViewReload)(GtkWidget* view);
// Removes every cookie and all stored data of the views made on `dataDir`;
// `done` is called on the main loop once that is on disk.
typedef void (*ChatClearData)(const char* dataDir, void (*done)(void* data), void* data);

GtkWidget* chat_view_new(const char* dataDir, const char* uri, const ChatViewEvents* events);
void chat_view_reload(GtkWidget* view);
void chat_clear_data(const char* dataDir, void (*done)(void* data), void* data);
}
