#include "app/components/kit/radio_row.h"

#include <gtk/gtk-a11y.h>

#include "app/components/kit/label_texts.h"

namespace app {

RadioRow::RadioRow() : Glib::ObjectBase("OcRadioRow") {
  installFaceAccessible(GTK_WIDGET(gobj()), GTK_TYPE_LIST_BOX_ROW_ACCESSIBLE);
  get_accessible()->set_role(Atk::ROLE_RADIO_BUTTON);
}

void RadioRow::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  notifyAccessibleState(*this, ATK_STATE_CHECKED, checked);
}

void RadioRow::setAccessibleName(const Glib::ustring& name) {
  name_ = name;
  notifyAccessibleText(*this, "accessible-name");
}

void RadioRow::setAccessibleDescription(const Glib::ustring& description) {
  if (description == description_) return;
  description_ = description;
  notifyAccessibleText(*this, "accessible-description");
}

Glib::ustring RadioRow::accessibleName() {
  return name_ ? *name_ : labelTexts(*this);
}

bool RadioRow::tapByKey() {
  if (!active()) return false;
  // The list's row-activated, as Enter or a click on the row gives it.
  activate();
  return true;
}

}  // namespace app
