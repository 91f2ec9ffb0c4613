#include "app/screens/dash/settings/locale_flag.h"

#include "app/platform/assets.h"
#include "app/platform/localization.h"
#include "app/services/log/app_logger.h"

namespace app {

LocaleFlag::LocaleFlag(const Locale& locale, int size) {
  set_size_request(size, size);
  const std::optional<std::string> asset = localeFlagAsset(locale);
  if (!asset) return;
  try {
    set(Gdk::Pixbuf::create_from_file(Assets::bundle().path(*asset), size, size, false));
  } catch (const Glib::Error& e) {
    appLogger.warning("[Settings] flag " + *asset + " unreadable: " + std::string(e.what()));
  }
}

}  // namespace app
