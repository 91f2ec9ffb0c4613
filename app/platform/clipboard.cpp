#include "app/platform/clipboard.h"

#include <gtk/gtk.h>

#include <string>

namespace app {

void Clipboard::setText(std::string_view text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  const std::string copy(text);
  gtk_clipboard_set_text(clipboard, copy.data(), static_cast<gint>(copy.size()));
  // gtk_clipboard_store() would hand the text over now, but it waits in a
  // nested main loop for the clipboard manager. Marking the text storable
  // lets GtkApplication hand it over once, at shutdown, instead.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

}  // namespace app
