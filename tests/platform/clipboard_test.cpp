/*
 * Puts text on the clipboard through Clipboard and reads it back through GTK, as a paste would.
 * The read is asynchronous, so the main loop has to run until the callback reports.
 */
#include "app/platform/clipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "tests/support/loop.h"

namespace app {
namespace {

// What a paste into another program would get.
std::optional<std::string> pasteFrom(GdkAtom selection) {
  struct Paste {
    bool done = false;
    std::optional<std::string> text;
  } paste;
  // GTK takes a plain function pointer, so the lambda captures nothing and reaches the result
  // through the data pointer.
  gtk_clipboard_request_text(
      gtk_clipboard_get(selection),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        auto* paste = static_cast<Paste*>(data);
        // GTK passes null when the selection holds no text; the result then stays empty, but the
        // wait still ends.
        if (text != nullptr) paste->text = text;
        paste->done = true;
      },
      &paste);
  if (!testing_support::pumpUntil([&] { return paste.done; })) return std::nullopt;
  return paste.text;
}

TEST(Clipboard, TextIsPastedFromTheClipboardSelectionAndReplacedByTheNext) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  // More bytes than characters, so a length in the wrong unit shows.
  const std::string link = "vless://id@例子.example:443#香港 01 🚀";
  Clipboard::setText(link);
  EXPECT_EQ(pasteFrom(GDK_SELECTION_CLIPBOARD), link);
  Clipboard::setText("ABCD-1234");
  EXPECT_EQ(pasteFrom(GDK_SELECTION_CLIPBOARD), "ABCD-1234");
  // The primary selection is separate from the clipboard and must not receive the text.
  EXPECT_NE(pasteFrom(GDK_SELECTION_PRIMARY), "ABCD-1234");
}

}  // namespace
}  // namespace app
