#pragma once
// The dashboard's settings tab.
#include "app/screens/dash/titled_tab_page.h"

namespace app {

class SettingsPage : public TitledTabPage {
 public:
  SettingsPage();
};

}  // namespace app
