#include "app/screens/dash/settings/logout_sheet.h"

#include "app/components/kit/app_button.h"
#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/sheet_layer.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kSide = 20;

Gtk::Widget* logoutContent(SheetHandle& handle) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_margin_start(kSide);
  column->set_margin_end(kSide);
  auto* title = Gtk::make_managed<Gtk::Label>(tr("auth.logout"));
  setTextStyle(*title, 18, Pango::WEIGHT_BOLD);
  auto* text = Gtk::make_managed<Gtk::Label>(tr("settings.logout_desc"));
  text->set_line_wrap(true);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  // A wrapped label asks for its height at this width, so the sheet fits it.
  text->set_max_width_chars(36);
  text->get_style_context()->add_class("oc-muted");
  setTextStyle(*text, 14);
  auto* confirm = Gtk::make_managed<AppButton>(tr("settings.confirm_logout"), AppButton::Kind::Danger);
  confirm->set_margin_top(8);
  confirm->signal_clicked().connect([&handle] { handle.close(true); });
  auto* cancel = Gtk::make_managed<AppButton>(tr("common.cancel"), AppButton::Kind::Outlined);
  cancel->signal_clicked().connect([&handle] { handle.close(false); });
  for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{title, text, confirm, cancel}) {
    column->pack_start(*child, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return column;
}
}  // namespace

Task<bool> _confirmLogout(Gtk::Widget& context) {
  SheetBuilder build = [](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{logoutContent(handle)});
  };
  Task<std::optional<bool>> asking = showAppBottomSheet<bool>(context, std::move(build));
  const std::optional<bool> confirmed = co_await asking;
  co_return confirmed.value_or(false);
}

}  // namespace app
