// desktop_host: opens the program's window and runs the application library.
#include <gtkmm.h>

#include "host/my_application.h"

int main(int argc, char** argv) {
  g_set_prgname(kApplicationId);
  // The application object is plain GObject; the view and the app use gtkmm
  // wrappers of the objects it creates.
  Gtk::Main::init_gtkmm_internals();
  MyApplication* app = my_application_new();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  // GSettings writes (the system proxy's) go out asynchronously; the last
  // ones, made by the exit clean-up, would be lost if the process ended
  // first. The window is gone, so waiting here holds nothing up.
  g_settings_sync();
  return status;
}
