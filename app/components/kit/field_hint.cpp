#include "app/components/kit/field_hint.h"

namespace app {

FieldHint::FieldHint(const Glib::ustring& text, Gtk::Widget& field, Gtk::Widget& frame) {
  label_.get_style_context()->add_class("oc-field-hint");
  label_.set_halign(Gtk::ALIGN_START);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  label_.set_no_show_all(true);  // a parent's show_all must not lay it over the text
  add(frame);
  add_overlay(label_);
  set_overlay_pass_through(label_, true);
  setText(text);
  field.get_accessible()->set_name(text);
}

FieldHint::FieldHint(Gtk::Entry& entry, const Glib::ustring& text) : FieldHint(text, entry, entry) {
  // The text's notification, not "changed": it also comes when the entry
  // is given another buffer.
  changed_ = entry.property_text().signal_changed().connect(
      [this, &entry] { showWhileEmpty(entry.get_text_length() == 0); });
  showWhileEmpty(entry.get_text_length() == 0);
}

FieldHint::FieldHint(Gtk::TextView& view, Gtk::Widget& frame, const Glib::ustring& text)
    : FieldHint(text, view, frame) {
  label_.set_valign(Gtk::ALIGN_START);
  Gtk::TextBuffer* buffer = view.get_buffer().get();
  changed_ = buffer->signal_changed().connect([this, buffer] { showWhileEmpty(buffer->size() == 0); });
  showWhileEmpty(buffer->size() == 0);
}

}  // namespace app
