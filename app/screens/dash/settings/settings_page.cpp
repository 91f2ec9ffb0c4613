/*
 * Supplies the shared titled tab page with the translated settings title.
 */
#include "app/screens/dash/settings/settings_page.h"

#include "app/platform/localization.h"

namespace app {

SettingsPage::SettingsPage() : TitledTabPage(tr("tab.settings")) {}

}  // namespace app
