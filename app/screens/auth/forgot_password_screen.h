#pragma once
// Password reset, pushed from the sign-in screen. The reset form comes with
// its own release; until then the page names itself and leads back.
#include "app/screens/auth/auth_page_frame.h"

namespace app {

class ForgotPasswordScreen : public AuthPageFrame {
 public:
  ForgotPasswordScreen();
};

}  // namespace app
