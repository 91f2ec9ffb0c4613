#include "app/interface_language.h"

#include <gtk/gtk.h>

#include "app/platform/localization.h"

namespace app {

namespace {

PangoLanguage* current = nullptr;

// Widgets that lay out text: labels (buttons, rows and tiles hold labels),
// entries, and custom drawings that make layouts from their widget.
bool showsText(GtkWidget* widget) {
  return GTK_IS_LABEL(widget) || GTK_IS_ENTRY(widget) || GTK_IS_DRAWING_AREA(widget);
}

void apply(GtkWidget* widget) {
  if (showsText(widget)) {
    PangoContext* context = gtk_widget_get_pango_context(widget);
    if (pango_context_get_language(context) != current) {
      pango_context_set_language(context, current);
      gtk_widget_queue_resize(widget);
    }
  }
}

void applyToTree(GtkWidget* widget, gpointer) {
  apply(widget);
  // forall, not foreach: internal children (a button's label) too.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &applyToTree, nullptr);
}

// Every widget that joins a window's tree passes through here before it is
// measured, so its text is laid out in the right language from the start.
gboolean onHierarchyChanged(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  if (count > 0) {
    if (auto* widget = GTK_WIDGET(g_value_get_object(&params[0]))) apply(widget);
  }
  return TRUE;  // stay installed
}

}  // namespace

PangoLanguage* interfaceLanguage() {
  return current;
}

void followInterfaceLanguage(Localization& localization) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  current = localization.pangoLanguage();
  g_signal_add_emission_hook(g_signal_lookup("hierarchy-changed", GTK_TYPE_WIDGET), 0,
                             &onHierarchyChanged, nullptr, nullptr);
  localization.signal_changed().connect([&localization] {
    current = localization.pangoLanguage();
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) applyToTree(GTK_WIDGET(w->data), nullptr);
    g_list_free(windows);
  });
}

}  // namespace app
