#include "host/my_application.h"

// gtkmm before gdkx.h: Xlib's macros break glibmm's headers.
#include <gtkmm.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>
#include <vector>

#include "embedding/app_view.h"
#include "embedding/plugins.h"
#include "embedding/project.h"
#include "host/plugins/plugin_registrant.h"

struct _MyApplication {
  GtkApplication parent_instance;
  // The entry-point arguments: argv[1..], NULL-terminated, owned.
  char** entrypoint_arguments;
  // The one window's view, once activated; owned by the window (weak).
  embedding::AppView* view;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

// first-frame handler (connected "swapped": the application comes first).
void on_first_frame(MyApplication* /*self*/, embedding::AppView* view) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view->gobj()));
  gtk_widget_show(window);
}

std::vector<std::string> to_vector(char** strv) {
  std::vector<std::string> out;
  for (char** p = strv; p != nullptr && *p != nullptr; ++p) out.emplace_back(*p);
  return out;
}

// The window manager's own title bar on X11 unless it is GNOME Shell; a
// header bar everywhere else (Wayland, GNOME Shell on X11).
bool use_header_bar(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    const gchar* wm_name = gdk_x11_screen_get_window_manager_name(screen);
    if (g_strcmp0(wm_name, "GNOME Shell") != 0) return false;
  }
#endif
  return true;
}

// A later start of the program hands over to this instance: its window
// comes back, whether the close button hid it or it was minimised. Before
// the first frame it shows itself as soon as there is something to see.
void present_again(embedding::AppView* view) {
  if (!view->firstFrameDone()) return;
  if (auto window = view->registry().lookup<embedding::WindowControl>(embedding::kWindowManagerKey)) {
    window->present();
  }
}

void forget_view(gpointer self, GObject* /*view*/) {
  MY_APPLICATION(self)->view = nullptr;
}

}  // namespace

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  if (self->view != nullptr) {
    present_again(self->view);
    return;
  }
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));

  if (use_header_bar(window)) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, kWindowTitle);
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, kWindowTitle);
  }

  gtk_window_set_default_size(window, kWindowWidth, kWindowHeight);
  gtk_window_set_resizable(window, FALSE);

  embedding::Project project;
  project.setEntrypointArguments(to_vector(self->entrypoint_arguments));

  auto* view = Gtk::manage(new embedding::AppView(std::move(project)));
  self->view = view;
  g_object_weak_ref(G_OBJECT(view->gobj()), &forget_view, self);
  view->setBackgroundColor(Gdk::RGBA("#000000"));
  view->show();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view->gobj()));

  // The window is not shown here: it appears once the app's first frame is
  // ready, so it never shows up empty.
  view->signal_first_frame().connect(sigc::bind(&on_first_frame, self, view));

  // Realized while hidden, so the app can build its first frame before the
  // window is shown.
  gtk_widget_realize(GTK_WIDGET(view->gobj()));

  host::registerPlugins(*view);

  view->grab_focus();
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Strip out the first argument as it is the binary name.
  g_strfreev(self->entrypoint_arguments);
  self->entrypoint_arguments = g_strdupv(*arguments + 1);

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }

  // With an instance already running in this session, this asks that one to
  // show its window and the program ends here with status 0: a second
  // instance would sweep away the first one's core and proxy.
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  if (self->view != nullptr) {
    g_object_weak_unref(G_OBJECT(self->view->gobj()), &forget_view, self);
    self->view = nullptr;
  }
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) {
  self->entrypoint_arguments = nullptr;
  self->view = nullptr;
}

MyApplication* my_application_new() {
  // Unique per session bus: the first start owns the application id, later
  // ones hand over to it. Without a session bus every start runs on its own.
  // Registered with the session manager so that its end-of-session request
  // ("query-end") reaches the app, which clears the system proxy first.
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", kApplicationId,
                                     "flags", G_APPLICATION_DEFAULT_FLAGS, "register-session", TRUE,
                                     nullptr));
}
