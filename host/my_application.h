#pragma once
// The GTK application of desktop_host, a GObject type named
// "MyApplication" derived from GtkApplication.
#include <gtk/gtk.h>

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)
G_END_DECLS

inline constexpr const char* kApplicationId = "app.pemtra.app.qiv";
inline constexpr const char* kWindowTitle = "Orvane Connect";
inline constexpr int kWindowWidth = 400;
inline constexpr int kWindowHeight = 647;

// A new application object with the fixed id, one instance per session bus.
MyApplication* my_application_new();
