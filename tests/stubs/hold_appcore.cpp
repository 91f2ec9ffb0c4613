// A stand-in for libappcore.so (loaded by desktop_host through
// LD_LIBRARY_PATH in the host tests): the embedding plus an entry point that
// puts nothing in the view until the test sends SIGUSR1. It reports on
// standard output what it sees, after a round trip to the X server so that
// the report is true of the server's state:
//   "entry args=<a>|<b>"      the entry-point arguments
//   "entry plugins=<n>"       how many of the five plug-ins it finds
//   "settled"                 300 ms after the entry: still nothing shown
//   "content added"           after SIGUSR1, the page is in the view
//   "first frame"             the view's first-frame signal
// Once the page is in, the close button hides the window and takes it out of
// the task bar, as the real app's does.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "embedding/entry_point.h"
#include "embedding/plugins.h"

namespace {

void say(const std::string& line) {
  gdk_display_sync(gdk_display_get_default());
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

namespace appcore {

void main(embedding::Project& project, embedding::AppView& view,
          embedding::PluginRegistry& registry) {
  std::string args;
  for (const auto& a : project.entrypointArguments()) args += (args.empty() ? "" : "|") + a;
  say("entry args=" + args);

  int found = 0;
  found += registry.lookup<embedding::SystemProxy>(embedding::kSystemProxyKey) != nullptr;
  found += registry.lookup<embedding::ScreenInfo>(embedding::kScreenRetrieverKey) != nullptr;
  found += registry.lookup<embedding::Tray>(embedding::kTrayKey) != nullptr;
  found += registry.lookup<embedding::UrlLauncher>(embedding::kUrlLauncherKey) != nullptr;
  found += registry.lookup<embedding::WindowControl>(embedding::kWindowManagerKey) != nullptr;
  say("entry plugins=" + std::to_string(found));

  view.signal_first_frame().connect([] { say("first frame"); });

  g_timeout_add(
      300,
      [](gpointer) {
        say("settled");
        return G_SOURCE_REMOVE;
      },
      nullptr);

  g_unix_signal_add(
      SIGUSR1,
      [](gpointer data) {
        auto* target = static_cast<embedding::AppView*>(data);
        auto* page = Gtk::make_managed<Gtk::Label>("held page");
        // A light page (#F2F2F7), so a test can tell it from the black view.
        page->override_background_color(Gdk::RGBA("#F2F2F7"));
        page->show();
        target->add(*page);
        if (auto window = target->registry().lookup<embedding::WindowControl>(
                embedding::kWindowManagerKey)) {
          window->setPreventClose(true);
          window->addListener([window = window.get()](embedding::WindowControl::Event event) {
            if (event != embedding::WindowControl::Event::Close) return;
            window->dismiss();
          });
        }
        say("content added");
        return G_SOURCE_REMOVE;
      },
      &view);
}

}  // namespace appcore
