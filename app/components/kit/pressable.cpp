#include "app/components/kit/pressable.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk-a11y.h>

#include "app/components/kit/label_texts.h"
#include "app/platform/localization.h"

namespace app {

namespace {
constexpr auto kPressIn = std::chrono::milliseconds(80);
constexpr auto kPressOut = std::chrono::milliseconds(120);
constexpr double kPressedShrink = 0.035;

// The input-only window GtkEventBox makes for itself when it draws into its
// parent's window: the one the pointer sees, so the one that carries the cursor.
GdkWindow* inputWindowOf(Gtk::Widget& widget) {
  GdkWindow* parent = gtk_widget_get_window(widget.gobj());
  if (!parent) return nullptr;
  for (GList* it = gdk_window_peek_children(parent); it; it = it->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(it->data), &owner);
    if (owner == widget.gobj()) return GDK_WINDOW(it->data);
  }
  return nullptr;
}
}  // namespace

Pressable::Pressable(Gtk::Widget& child, Callback onTap, bool enabled)
    : Glib::ObjectBase(kTypeName), onTap_(std::move(onTap)), enabled_(enabled), press_(*this) {
  // Drawn into the parent's window: a window of its own would clip the
  // child's shadow (a card's) at the edges.
  set_visible_window(false);
  get_style_context()->add_class("oc-pressable");
  installFaceAccessible(GTK_WIDGET(gobj()), GTK_TYPE_CONTAINER_ACCESSIBLE);
  get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
  press_.onTick([this](double) { queue_draw(); });
  add(child);
  applyActiveState();
}

Pressable::~Pressable() = default;

void Pressable::setOnTap(Callback onTap) {
  onTap_ = std::move(onTap);
  applyActiveState();
}

void Pressable::setEnabled(bool enabled) {
  enabled_ = enabled;
  applyActiveState();
}

double Pressable::scale() const {
  return 1 - kPressedShrink * press_.value();
}

void Pressable::setAccessibleName(const Glib::ustring& name) {
  accessibleNameKey_.reset();
  languageChanged_.disconnect();
  accessibleName_ = name;
  notifyName();
}

void Pressable::setAccessibleNameKey(std::string key) {
  accessibleName_.reset();
  accessibleNameKey_ = std::move(key);
  if (!languageChanged_.connected()) {
    languageChanged_ = Localization::instance().signal_changed().connect(
        sigc::mem_fun(*this, &Pressable::notifyName));
  }
  notifyName();
}

void Pressable::setAccessibleDescription(const Glib::ustring& description) {
  accessibleDescription_ = description;
  notifyAccessibleText(*this, "accessible-description");
}

Glib::ustring Pressable::accessibleName() {
  if (accessibleNameKey_) return tr(*accessibleNameKey_);
  if (accessibleName_) return *accessibleName_;
  return labelTexts(*this);
}

Glib::ustring Pressable::accessibleDescription() {
  if (accessibleDescription_) return *accessibleDescription_;
  if (!accessibleName_ && !accessibleNameKey_) return {};
  // The name is said already: the rest of what the target shows describes it.
  return labelTextsBesides(*this, accessibleName());
}

void Pressable::setAccessibleRole(Atk::Role role) {
  get_accessible()->set_role(role);
}

void Pressable::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  notifyAccessibleState(*this, ATK_STATE_CHECKED, checked);
}

void Pressable::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  notifyAccessibleState(*this, ATK_STATE_SELECTED, selected);
}

void Pressable::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  notifyAccessibleState(*this, ATK_STATE_BUSY, busy);
}

void Pressable::notifyName() {
  notifyAccessibleText(*this, "accessible-name");
}

void Pressable::applyActiveState() {
  if (active()) {
    if (!gesture_) {
      gesture_ = Gtk::GestureDrag::create(*this);
      gesture_->set_button(GDK_BUTTON_PRIMARY);
      gesture_->signal_drag_begin().connect(sigc::mem_fun(*this, &Pressable::onPressBegin));
      gesture_->signal_drag_end().connect(sigc::mem_fun(*this, &Pressable::onPressEnd));
      // Cancelled when an ancestor claims the pointer (a pull-to-refresh drag).
      gesture_->signal_cancel().connect([this](GdkEventSequence*) { release(); });
    }
  } else {
    gesture_.reset();
    release();
  }
  const bool wasFocusable = get_can_focus();
  set_can_focus(active());
  applyCursor();
  if (wasFocusable != active()) {
    notifyAccessibleState(*this, ATK_STATE_ENABLED, active());
    notifyAccessibleState(*this, ATK_STATE_SENSITIVE, active());
  }
}

void Pressable::applyCursor() {
  GdkWindow* window = inputWindowOf(*this);
  if (!window) return;
  if (active()) {
    auto cursor = Gdk::Cursor::create(get_display(), "pointer");
    gdk_window_set_cursor(window, cursor ? cursor->gobj() : nullptr);
  } else {
    gdk_window_set_cursor(window, nullptr);
  }
}

void Pressable::on_realize() {
  Gtk::EventBox::on_realize();
  applyCursor();
}

void Pressable::onPressBegin(double x, double y) {
  pressX_ = x;
  pressY_ = y;
  pressed_ = true;
  press_.forward(kPressIn);
}

void Pressable::onPressEnd(double dx, double dy) {
  // The drag gesture ends with "end" after a cancel too: that end taps nothing.
  if (!pressed_) return;
  release();
  const double x = pressX_ + dx, y = pressY_ + dy;
  const bool inside = x >= 0 && y >= 0 && x < get_allocated_width() && y < get_allocated_height();
  if (inside) tap();
}

void Pressable::release() {
  pressed_ = false;
  press_.reverse(kPressOut);
}

bool Pressable::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      if (tapByKey()) return true;
      break;
    default:
      break;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

bool Pressable::tapByKey() {
  if (!active()) return false;
  press_.forward(kPressIn, [this] { press_.reverse(kPressOut); });
  tap();
  return true;
}

void Pressable::tap() {
  // onTap may destroy this target (a sheet that closes): run a copy, last.
  auto onTap = onTap_;
  if (onTap) onTap();
}

bool Pressable::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double s = scale();
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  if (s < 1) {
    cr->translate(w / 2, h / 2);
    cr->scale(s, s);
    cr->translate(-w / 2, -h / 2);
  }
  Gtk::EventBox::on_draw(cr);
  cr->restore();
  if (has_visible_focus()) get_style_context()->render_focus(cr, 0, 0, w, h);
  return false;
}

void makeRadioGroup(const std::vector<Pressable*>& members) {
  std::vector<AtkObject*> group;
  for (Pressable* member : members) {
    member->setAccessibleRole(Atk::ROLE_RADIO_BUTTON);
    group.push_back(member->get_accessible()->gobj());
  }
  for (AtkObject* member : group) {
    AtkRelationSet* relations = atk_object_ref_relation_set(member);
    if (AtkRelation* old = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_MEMBER_OF)) {
      atk_relation_set_remove(relations, old);
    }
    AtkRelation* relation = atk_relation_new(group.data(), static_cast<gint>(group.size()),
                                             ATK_RELATION_MEMBER_OF);
    atk_relation_set_add(relations, relation);
    g_object_unref(relation);
    g_object_unref(relations);
  }
}

}  // namespace app
