#pragma once
// Registration, pushed from the sign-in screen. The registration form comes
// with its own release; until then the page names itself and leads back.
#include "app/screens/auth/auth_page_frame.h"

namespace app {

class RegisterScreen : public AuthPageFrame {
 public:
  RegisterScreen();
};

}  // namespace app
