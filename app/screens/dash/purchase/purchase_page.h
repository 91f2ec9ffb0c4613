#pragma once
// The dashboard's plans tab.
#include "app/screens/dash/titled_tab_page.h"

namespace app {

class PurchasePage : public TitledTabPage {
 public:
  PurchasePage();
};

}  // namespace app
