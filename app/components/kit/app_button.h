#pragma once
// The app's text buttons: filled (primary), outlined and danger, radius 12,
// styled by the classes "oc-button-filled", "oc-button-outlined" and
// "oc-button-danger". While loading, a small spinner takes the text's place
// (the button keeps its width) and the button takes no clicks.
#include <gtkmm.h>

namespace app {

class AppButton : public Gtk::Button {
 public:
  enum class Kind { Filled, Outlined, Danger };

  explicit AppButton(const Glib::ustring& text, Kind kind = Kind::Filled);

  void setText(const Glib::ustring& text);
  Glib::ustring text() const { return label_.get_text(); }
  void setLoading(bool loading);
  bool loading() const { return loading_; }

 private:
  Gtk::Stack face_;
  Gtk::Label label_;
  Gtk::Spinner spinner_;
  bool loading_ = false;
};

}  // namespace app
