#include "app/components/kit/action_area.h"

#include <gtk/gtk-a11y.h>

#include "app/platform/localization.h"

namespace app {

ActionArea::ActionArea(std::string nameKey, std::function<void()> onAction)
    : Glib::ObjectBase("OcActionArea"), nameKey_(std::move(nameKey)), onAction_(std::move(onAction)) {
  installFaceAccessible(GTK_WIDGET(gobj()), GTK_TYPE_CONTAINER_ACCESSIBLE);
  get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
  Localization::instance().signal_changed().connect(
      sigc::track_obj([this] { notifyAccessibleText(*this, "accessible-name"); }, *this));
}

Glib::ustring ActionArea::accessibleName() {
  return tr(nameKey_);
}

bool ActionArea::tapByKey() {
  if (!active()) return false;
  // The action may close what holds this area: run a copy.
  auto action = onAction_;
  action();
  return true;
}

}  // namespace app
