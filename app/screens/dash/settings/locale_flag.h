#pragma once
// A locale's flag drawn size × size, from "assets/flags/<code>.svg"; an empty
// square of that size for a locale without a flag (or an unreadable file).
#include <gtkmm.h>

#include "app/platform/locale.h"

namespace app {

class LocaleFlag : public Gtk::Image {
 public:
  LocaleFlag(const Locale& locale, int size);
};

}  // namespace app
