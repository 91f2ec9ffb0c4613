/*
 * Builds the registration page as a plain AuthPageFrame with a translated title and subtitle.
 */
#include "app/screens/auth/register_screen.h"

#include "app/platform/localization.h"

namespace app {

RegisterScreen::RegisterScreen()
    : AuthPageFrame(tr("auth.register_title"), tr("auth.register_subtitle")) {}

}  // namespace app
