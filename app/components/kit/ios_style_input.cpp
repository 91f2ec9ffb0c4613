#include "app/components/kit/ios_style_input.h"

namespace app {

namespace {
constexpr int kHeight = 48;
constexpr int kEyeSize = 20;
constexpr int kEyeSpace = 14;
constexpr gunichar kObscuringChar = 0x2022;  // •

Gtk::InputPurpose purposeOf(KeyboardKind kind) {
  switch (kind) {
    case KeyboardKind::Text:
      return Gtk::INPUT_PURPOSE_FREE_FORM;
    case KeyboardKind::Email:
      return Gtk::INPUT_PURPOSE_EMAIL;
    case KeyboardKind::Number:
      return Gtk::INPUT_PURPOSE_NUMBER;
    case KeyboardKind::Phone:
      return Gtk::INPUT_PURPOSE_PHONE;
    case KeyboardKind::Url:
      return Gtk::INPUT_PURPOSE_URL;
  }
  // Reached only by a value outside the enum. With no default case in the switch, compilers can
  // warn when a new kind is not handled.
  return Gtk::INPUT_PURPOSE_FREE_FORM;
}
}  // namespace

IosStyleInput::IosStyleInput(const Glib::ustring& hint, bool isPassword, TextInputAction action,
                             std::optional<KeyboardKind> keyboard,
                             Glib::RefPtr<Gtk::EntryBuffer> buffer, Submitted onSubmitted)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      field_(entry_, hint),
      action_(action),
      onSubmitted_(std::move(onSubmitted)) {
  get_style_context()->add_class("oc-input");
  set_size_request(-1, kHeight);

  if (buffer) entry_.set_buffer(buffer);
  entry_.set_hexpand(true);
  entry_.set_has_frame(false);
  field_.label().get_style_context()->add_class("oc-input-hint");
  const KeyboardKind kind = keyboard.value_or(KeyboardKind::Text);
  if (isPassword) {
    entry_.set_invisible_char(kObscuringChar);
    entry_.set_input_purpose(kind == KeyboardKind::Number ? Gtk::INPUT_PURPOSE_PIN
                                                          : Gtk::INPUT_PURPOSE_PASSWORD);
  } else {
    entry_.set_input_purpose(purposeOf(kind));
  }
  entry_.signal_activate().connect(sigc::mem_fun(*this, &IosStyleInput::onActivate));
  pack_start(field_, Gtk::PACK_EXPAND_WIDGET);

  if (isPassword) {
    eyeIcon_ = std::make_unique<Icon>("visibility_off", kEyeSize);
    eyeIcon_->get_style_context()->add_class("oc-muted");
    eye_ = std::make_unique<Pressable>(*eyeIcon_, [this] { setObscured(!obscured()); });
    eye_->set_margin_start(kEyeSpace);
    eye_->set_margin_end(kEyeSpace);
    pack_start(*eye_, Gtk::PACK_SHRINK);
  }
  setObscured(isPassword);
  show_all_children();
}

IosStyleInput::~IosStyleInput() = default;

void IosStyleInput::setObscured(bool obscured) {
  entry_.set_visibility(!obscured);
  if (!eye_) return;
  eyeIcon_->setName(obscured ? "visibility_off" : "visibility");
  eye_->setAccessibleNameKey(obscured ? "common.show_password" : "common.hide_password");
}

void IosStyleInput::onActivate() {
  if (action_ == TextInputAction::Next) {
    // get_toplevel() returns the topmost ancestor even when that is not a window, hence the second
    // check. The submit callback below runs whether or not the focus moved.
    if (auto* window = get_toplevel(); window && window->get_is_toplevel()) {
      window->child_focus(Gtk::DIR_TAB_FORWARD);
    }
  }
  // The form may go away on submit (signed in): this runs last, on a copy.
  if (auto submitted = onSubmitted_) submitted(entry_.get_text());
}

}  // namespace app
