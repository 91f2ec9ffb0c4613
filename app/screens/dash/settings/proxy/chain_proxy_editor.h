#pragma once
// The sheet that adds or edits one chain proxy: name, SOCKS5 or HTTP,
// server and port, optional credentials, and the outbound it is reached
// through (picked from the detour candidates).
#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/sheet_layer.h"
#include "app/models/chain_proxy.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/proxy/choice_chips.h"

namespace app {

struct ChainProxyEdit {
  std::optional<ChainProxy> saved;
  bool deleted = false;
};

class ChainProxyEditor : public Gtk::Box {
 public:
  // `otherNames`: the names of the list's other entries, which this one
  // must not take, nor one of `candidates`.
  ChainProxyEditor(SheetHandle& handle, std::optional<ChainProxy> proxy,
                   std::vector<std::string> otherNames, std::vector<std::string> candidates);

  static Task<std::optional<ChainProxyEdit>> show(Gtk::Widget& context,
                                                  std::optional<ChainProxy> proxy,
                                                  std::vector<std::string> otherNames,
                                                  std::vector<std::string> candidates);

  // The translation key of the first thing wrong with the entered name,
  // server and port (all trimmed), or none.
  static std::optional<std::string> _problem(const std::string& name, const std::string& server,
                                             const std::string& portText,
                                             const std::vector<std::string>& otherNames,
                                             const std::vector<std::string>& candidates);
  // The port a text gives: 0 unless the whole trimmed text is an integer.
  static int _port(const std::string& text);

  const std::string& detour() const { return detour_; }

 private:
  Task<void> pickDetour();
  void save();

  SheetHandle& handle_;
  std::optional<ChainProxy> proxy_;
  std::vector<std::string> otherNames_;
  std::vector<std::string> candidates_;
  std::string detour_;
  IosStyleInput name_;
  ChoiceChips type_;
  Gtk::Box addressRow_{Gtk::ORIENTATION_HORIZONTAL, 10};
  Gtk::Box serverColumn_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box portColumn_{Gtk::ORIENTATION_VERTICAL};
  IosStyleInput server_, port_, username_, password_;
  Gtk::Box detourFace_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label detourText_;
  Icon detourChevron_{"chevron_right", 20};
  Pressable detourBox_;
  Lifetime lifetime_;
};

}  // namespace app
