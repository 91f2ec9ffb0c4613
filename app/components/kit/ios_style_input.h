#pragma once
// The single-line input of the app's forms: a 48-high rounded, borderless
// field; for passwords the text starts hidden behind "•" and an eye button
// at the right end shows or hides it.
//
// The hint stays while the field is empty, focused or not (FieldHint).
//
// The text lives in a Gtk::EntryBuffer, which the form may own and share
// (the text survives the widget); without one the input makes its own.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/components/kit/field_hint.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

// What the Enter key does besides submitting.
enum class TextInputAction {
  Done,  // nothing more
  Next,  // focus moves on to the next field
};

// The kind of text, told to input methods (and on-screen keyboards).
enum class KeyboardKind { Text, Email, Number, Phone, Url };

class IosStyleInput : public Gtk::Box {
 public:
  using Submitted = std::function<void(const Glib::ustring& text)>;

  explicit IosStyleInput(const Glib::ustring& hint, bool isPassword = false,
                         TextInputAction action = TextInputAction::Done,
                         std::optional<KeyboardKind> keyboard = std::nullopt,
                         Glib::RefPtr<Gtk::EntryBuffer> buffer = {},
                         Submitted onSubmitted = nullptr);
  ~IosStyleInput() override;

  Gtk::Entry& entry() { return entry_; }
  Glib::ustring text() const { return entry_.get_text(); }
  void setText(const Glib::ustring& text) { entry_.set_text(text); }
  // Another hint for the same field; its accessible name stays.
  void setHint(const Glib::ustring& hint) { field_.setText(hint); }
  Glib::ustring hint() const { return field_.text(); }
  bool hintShown() const { return field_.shown(); }

  // Whether a password is hidden; set from isPassword at creation only.
  bool obscured() const { return !entry_.get_visibility(); }

 private:
  void setObscured(bool obscured);
  void onActivate();

  Gtk::Entry entry_;
  FieldHint field_;
  TextInputAction action_;
  Submitted onSubmitted_;
  std::unique_ptr<Icon> eyeIcon_;
  std::unique_ptr<Pressable> eye_;
};

}  // namespace app
