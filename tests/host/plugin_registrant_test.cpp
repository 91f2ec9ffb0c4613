/*
 * Runs the single registration call on an app view and checks that its registry then answers a
 * typed lookup under each of five keys. The view sits in a window that is realized but not shown.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "embedding/app_view.h"
#include "embedding/plugins.h"
#include "host/plugins/plugin_registrant.h"
#include "host/plugins/window_manager_plugin.h"
#include "tests/support/x_server.h"

namespace {

TEST(PluginRegistrant, RegistersTheFivePluginsUnderTheirKeys) {
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "no X server for GTK";
  Gtk::Window window;
  auto* view = Gtk::make_managed<embedding::AppView>(embedding::Project("/d", "/l"), nullptr);
  window.add(*view);
  // Realizing the view also realizes its parent window without mapping it, which is why the
  // manager can report not visible at the end.
  gtk_widget_realize(GTK_WIDGET(view->gobj()));
  host::registerPlugins(*view);

  auto& registry = view->registry();
  EXPECT_NE(registry.lookup<embedding::SystemProxy>(embedding::kSystemProxyKey), nullptr);
  EXPECT_NE(registry.lookup<embedding::ScreenInfo>(embedding::kScreenRetrieverKey), nullptr);
  EXPECT_NE(registry.lookup<embedding::Tray>(embedding::kTrayKey), nullptr);
  EXPECT_NE(registry.lookup<embedding::UrlLauncher>(embedding::kUrlLauncherKey), nullptr);
  auto manager = registry.lookup<host::WindowManagerPlugin>(embedding::kWindowManagerKey);
  // Stops here on null, since the next lines dereference the manager.
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->window(), window.gobj()) << "controls the view's window";
  EXPECT_FALSE(manager->isVisible());
}

}  // namespace
