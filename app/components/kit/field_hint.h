#pragma once
// A text field's hint, laid over the field and shown while the field is
// empty, whether it has the focus or not. GTK 3 hides an entry's placeholder
// as soon as the entry takes the focus, so a form that opens on its first
// field would show an unlabelled box; a text view has no placeholder at all.
#include <gtkmm.h>

namespace app {

class FieldHint : public Gtk::Overlay {
 public:
  // Over the entry itself.
  FieldHint(Gtk::Entry& entry, const Glib::ustring& text);
  // Over `frame`, the widget that holds the view (its scroller).
  FieldHint(Gtk::TextView& view, Gtk::Widget& frame, const Glib::ustring& text);
  ~FieldHint() override { changed_.disconnect(); }

  // The field's accessible name is the first hint; a later one keeps it.
  void setText(const Glib::ustring& text) { label_.set_text(text); }
  Glib::ustring text() const { return label_.get_text(); }
  bool shown() const { return label_.get_visible(); }
  Gtk::Label& label() { return label_; }

 private:
  FieldHint(const Glib::ustring& text, Gtk::Widget& field, Gtk::Widget& frame);
  void showWhileEmpty(bool empty) { label_.set_visible(empty); }

  Gtk::Label label_;
  sigc::connection changed_;  // the field's, which may outlive this
};

}  // namespace app
