#pragma once
// The interface language: one card per supported locale, the current one
// marked. A tap on another switches every screen at once and is remembered;
// any tap then closes the page.
#include <gtkmm.h>

#include <vector>

#include "app/components/kit/pressable.h"
#include "app/platform/locale.h"
#include "app/screens/dash/settings/sub_page_frame.h"

namespace app {

class TrayService;

class LanguagePage : public SubPageFrame {
 public:
  // The tray's menu texts are refreshed after a change, like every screen.
  explicit LanguagePage(TrayService& tray);

  // The card of each supported locale, in the list's order.
  const std::vector<Pressable*>& cards() const { return cards_; }

 private:
  void choose(const Locale& locale);

  TrayService& tray_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 8};
  std::vector<Pressable*> cards_;
};

}  // namespace app
