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
  return status;
}
