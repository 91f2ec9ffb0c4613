/*
 * Shows either a label or a spinner as the two children of one stack. setLoading switches between
 * them and sets the button's sensitivity to match, while setText works in either state.
 */
#include "app/components/kit/app_button.h"

namespace app {

namespace {
constexpr int kSpinnerSize = 20;

const char* styleClass(AppButton::Kind kind) {
  switch (kind) {
    case AppButton::Kind::Filled:
      return "oc-button-filled";
    case AppButton::Kind::Outlined:
      return "oc-button-outlined";
    case AppButton::Kind::Danger:
      return "oc-button-danger";
  }
  return "oc-button-filled";
}
}  // namespace

AppButton::AppButton(const Glib::ustring& text, Kind kind) {
  get_style_context()->add_class(styleClass(kind));
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  spinner_.set_size_request(kSpinnerSize, kSpinnerSize);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  // A Gtk::Stack is homogeneous by default: it asks for the size of its largest child, hidden or
  // not, so the width holds when the spinner shows.
  face_.add(label_, "text");
  face_.add(spinner_, "spinner");
  add(face_);
  face_.show_all();
  setText(text);
}

void AppButton::setText(const Glib::ustring& text) {
  label_.set_text(text);
  // Assistive tools still read this name while the spinner hides the label.
  get_accessible()->set_name(text);
}

void AppButton::setLoading(bool loading) {
  loading_ = loading;
  if (loading) {
    face_.set_visible_child(spinner_);
    spinner_.start();
  } else {
    spinner_.stop();
    face_.set_visible_child(label_);
  }
  set_sensitive(!loading);
}

}  // namespace app
