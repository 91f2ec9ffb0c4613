/*
 * Passes the translated reset title and subtitle to the shared frame.
 */
#include "app/screens/auth/forgot_password_screen.h"

#include "app/platform/localization.h"

namespace app {

ForgotPasswordScreen::ForgotPasswordScreen()
    : AuthPageFrame(tr("auth.reset_password"), tr("auth.reset_subtitle")) {}

}  // namespace app
