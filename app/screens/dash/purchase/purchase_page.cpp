#include "app/screens/dash/purchase/purchase_page.h"

#include "app/platform/localization.h"

namespace app {

PurchasePage::PurchasePage() : TitledTabPage(tr("tab.purchase")) {}

}  // namespace app
