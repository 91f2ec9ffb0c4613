#include "app/platform/valid_utf8.h"

#include "app/runtime/glib_ptr.h"

namespace app {

std::string validUtf8(std::string_view bytes) {
  const auto length = static_cast<gssize>(bytes.size());
  if (g_utf8_validate(bytes.data(), length, nullptr)) return std::string(bytes);
  const GText valid(g_utf8_make_valid(bytes.data(), length));
  return valid.get();
}

}  // namespace app
