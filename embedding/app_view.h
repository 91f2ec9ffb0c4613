#pragma once
// The view the host puts in the window. The app draws everything inside it;
// the host shows the window only once the view has produced its first frame.
#include <gtkmm.h>

#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace embedding {

class AppView;
using EntryPoint = void (*)(Project& project, AppView& view, PluginRegistry& registry);

class AppView : public Gtk::Overlay {
 public:
  // Runs the application library's entry, appcore::main (entry_point.cpp).
  explicit AppView(Project project);
  // Runs `entry` instead (tests, tools); nullptr runs nothing.
  AppView(Project project, EntryPoint entry);
  ~AppView() override;

  // Emitted once: after the entry point has run, in the first frame in which
  // the view has visible content. Connect to it in the entry point to run
  // work after the first frame.
  //
  // When the window is already on screen this is the frame clock's
  // "after-paint" of that frame. A GTK 3 window that is realized but hidden
  // never paints (its frame clock stays frozen until it is mapped), so there
  // the view lays the content out at the window's size and emits at once; the
  // host then shows the window, whose first paint draws the laid-out content.
  sigc::signal<void()>& signal_first_frame() { return firstFrame_; }
  bool firstFrameDone() const { return firstFrameDone_; }

  PluginRegistry& registry() { return registry_; }
  Project& project() { return project_; }
  const Project& project() const { return project_; }

  // Painted behind the content (black until the app draws its page).
  void setBackgroundColor(const Gdk::RGBA& color);

 protected:
  void on_realize() override;
  void on_unrealize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_add(Gtk::Widget* child) override;
  void on_grab_focus() override;
  void on_map() override;

 private:
  bool hasVisibleContent();
  void runEntry();
  void produceFirstFrame();
  void emitFirstFrame();
  void connectAfterPaint();
  void disconnectAfterPaint();
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);

  Project project_;
  EntryPoint entry_;
  PluginRegistry registry_;
  sigc::signal<void()> firstFrame_;
  Gdk::RGBA background_;
  bool entryScheduled_ = false;
  bool entryDone_ = false;
  bool firstFrameDone_ = false;
  bool focusPending_ = false;
  GdkFrameClock* clock_ = nullptr;
  gulong afterPaintId_ = 0;
  sigc::connection entryIdle_;
  sigc::connection contentIdle_;
};

}  // namespace embedding
