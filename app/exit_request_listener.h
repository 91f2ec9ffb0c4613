#pragma once
// The platform's requests to end the application: SIGTERM and SIGINT (what
// `kill`, a service manager or a session manager without D-Bus sends), and
// the end of the desktop session (GtkApplication "query-end", which fires
// when the application registered with the session manager).
//
// The user's own request counts the same: the application's "quit" action,
// which Ctrl+Q in the window and the tray's quit item activate (and which the
// application exports on the session bus).
//
// The handler runs once, whichever request comes first and however often
// they come; it does the clean-up and quits. While it runs, the session's
// logout waits (an inhibit), so the clean-up happens before the session ends.
#include <gtk/gtk.h>

#include <functional>

#include "app/runtime/task.h"

namespace app {

class ExitRequestListener {
 public:
  using Handler = std::function<Task<void>()>;

  explicit ExitRequestListener(Handler handler);
  ~ExitRequestListener();
  ExitRequestListener(const ExitRequestListener&) = delete;
  ExitRequestListener& operator=(const ExitRequestListener&) = delete;

  bool requested() const { return requested_; }

 private:
  static gboolean onSignal(gpointer self);
  static void onQueryEnd(GtkApplication* application, gpointer self);
  static void onQuit(GSimpleAction* action, GVariant* parameter, gpointer self);
  void request(GtkApplication* sessionEnding);

  Handler handler_;
  bool requested_ = false;
  guint sigterm_ = 0;
  guint sigint_ = 0;
  GtkApplication* application_ = nullptr;
  gulong queryEnd_ = 0;
  GSimpleAction* quit_ = nullptr;
};

}  // namespace app
