#pragma once
// The view the host puts in the window. The app draws everything inside it;
// the host shows the window only once the view has painted its first frame.
#include <gtkmm.h>

#include "embedding/plugin_registry.h"
#include "embedding/project.h"

namespace embedding {

class AppView : public Gtk::Overlay {
 public:
  explicit AppView(Project project);
  ~AppView() override;

  // Emitted once, after the first frame of the view has been painted.
  sigc::signal<void()>& signal_first_frame() { return firstFrame_; }

  PluginRegistry& registry() { return registry_; }
  const Project& project() const { return project_; }

  void setBackgroundColor(const Gdk::RGBA& color);

 protected:
  void on_realize() override;

 private:
  Project project_;
  PluginRegistry registry_;
  sigc::signal<void()> firstFrame_;
};

}  // namespace embedding
