/*
 * Puts a GtkWindow behind the embedding layer's WindowControl interface, so that callers can drive
 * the window without touching GTK. Requests come in through the overrides, while GTK's signals
 * come in through static handlers that take the object as their user data. The two sides share the
 * private fields: a window pointer that can turn null, the sizes asked for, the permission flags
 * and the listeners kept by id.
 */
#pragma once
// Window control (WindowControl) over the host's GtkWindow: size, position,
// centring, size limits, maximise and resize permissions, title, close
// interception, show/hide/focus, task-bar entry and window events.
#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <vector>

#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

class WindowManagerPlugin final : public embedding::WindowControl {
 public:
  // Does not own the window; every call is a no-op once it is destroyed.
  explicit WindowManagerPlugin(GtkWindow* window);
  ~WindowManagerPlugin() override;
  // Copying is ruled out because the signal handlers are given the address of one particular
  // object; a copy would hold the same handler ids without being that object.
  WindowManagerPlugin(const WindowManagerPlugin&) = delete;
  WindowManagerPlugin& operator=(const WindowManagerPlugin&) = delete;

  void ensureInitialized() override;
  void waitUntilReadyToShow(const embedding::WindowOptions& options,
                            std::function<void()> ready) override;
  void setSize(embedding::Size size) override;
  embedding::Size size() const override;
  void setPosition(double x, double y) override;
  void center() override;
  void setMinimumSize(embedding::Size size) override;
  void setMaximumSize(embedding::Size size) override;
  void setMaximizable(bool on) override;
  void setResizable(bool on) override;
  void setTitle(const std::string& title) override;
  void setPreventClose(bool on) override;
  void show() override;
  void hide() override;
  void focus() override;
  bool isVisible() const override;
  void setSkipTaskbar(bool skip) override;
  int addListener(Listener listener) override;
  void removeListener(int id) override;

  // Null once the window has been destroyed, so check the result at each use instead of storing
  // it.
  GtkWindow* window() const { return window_; }

 private:
  void connect(const char* signal, GCallback handler);
  void emit(Event event);
  void applyGeometryHints();
  void applyFunctions();
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer self);
  static void onShow(GtkWidget*, gpointer self);
  static void onHide(GtkWidget*, gpointer self);
  static void onRealize(GtkWidget*, gpointer self);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);

  GtkWindow* window_ = nullptr;  // weak pointer: nulled when the window dies
  std::vector<gulong> handlers_;
  bool initialized_ = false;
  bool preventClose_ = false;
  bool maximizable_ = true;
  // An empty optional means that no value was given, so it cannot be confused with a size of 0 by
  // 0.
  std::optional<embedding::Size> requestedSize_;
  std::optional<embedding::Size> minimumSize_;
  std::optional<embedding::Size> maximumSize_;
  std::map<int, Listener> listeners_;
  int nextListenerId_ = 1;
};

void registerWindowManagerPlugin(embedding::AppView& view);

}  // namespace host
