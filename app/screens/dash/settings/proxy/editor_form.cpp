#include "app/screens/dash/settings/proxy/editor_form.h"

#include "app/components/kit/app_button.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

Gtk::Label& editorTitle(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));
  setTextStyle(*label, 18, Pango::WEIGHT_BOLD);
  label->set_xalign(0);
  label->set_margin_bottom(6);
  return *label;
}

Gtk::Label& fieldLabel(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));
  setTextStyle(*label, 13, Pango::WEIGHT_SEMIBOLD);
  label->get_style_context()->add_class("oc-muted");
  label->set_xalign(0);
  label->set_margin_top(10);
  label->set_margin_bottom(6);
  return *label;
}

Gtk::Label& fieldHint(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));
  setTextStyle(*label, 12);
  label->get_style_context()->add_class("oc-muted");
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_margin_top(6);
  return *label;
}

Gtk::Box& editorActions(bool editing, const std::string& deleteText, std::function<void()> onDelete,
                        std::function<void()> onSave) {
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
  row->set_margin_top(20);
  if (editing) {
    auto* remove = Gtk::manage(new AppButton(deleteText, AppButton::Kind::Danger));
    remove->get_accessible()->set_name(deleteText);
    remove->signal_clicked().connect(std::move(onDelete));
    row->pack_start(*remove, Gtk::PACK_EXPAND_WIDGET);
    // Twice as wide: one part for delete, two for save.
    remove->set_size_request(100, -1);
  }
  auto* save = Gtk::manage(new AppButton(tr("common.save"), AppButton::Kind::Filled));
  save->get_accessible()->set_name(tr("common.save"));
  save->signal_clicked().connect(std::move(onSave));
  if (editing) save->set_size_request(200, -1);
  row->pack_start(*save, Gtk::PACK_EXPAND_WIDGET);
  return *row;
}

}  // namespace app
