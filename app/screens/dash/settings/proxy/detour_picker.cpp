#include "app/screens/dash/settings/proxy/detour_picker.h"

#include <memory>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/sheet_layer.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/proxy/editor_form.h"
#include "app/screens/text_style.h"

namespace app {
namespace {

std::unique_ptr<Gtk::Widget> pickerContent(SheetHandle& handle,
                                           const std::vector<std::string>& candidates,
                                           const std::string& current) {
  std::vector<Gtk::Widget*> children;
  Gtk::Label& title = editorTitle(tr("chain.select_detour"));
  title.set_margin_start(20);
  children.push_back(&title);
  for (const std::string& candidate : candidates) {
    const bool chosen = candidate == current;
    auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
    line->set_margin_start(20);
    line->set_margin_end(20);
    line->set_margin_top(10);
    line->set_margin_bottom(10);
    auto* mark = Gtk::manage(new Icon(chosen ? "check_circle" : "radio_button_unchecked", 22));
    mark->get_style_context()->add_class(chosen ? "oc-primary-text" : "oc-muted");
    auto* label = Gtk::manage(new Gtk::Label(candidate));
    setTextStyle(*label, 14, chosen ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*mark, Gtk::PACK_SHRINK);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    auto* row = Gtk::manage(new Pressable(*line, [&handle, candidate] { handle.close(candidate); }));
    row->setAccessibleName(candidate);
    children.push_back(row);
  }
  auto sheet = std::make_unique<BottomSheetWrapper>(children);
  sheet->show_all();
  return sheet;
}

}  // namespace

Task<std::optional<std::string>> showDetourPicker(Gtk::Widget& context,
                                                  std::vector<std::string> candidates,
                                                  std::string current) {
  Task<std::optional<std::string>> shown = showAppBottomSheet<std::string>(
      context, [candidates, current](SheetHandle& handle) {
        return pickerContent(handle, candidates, current);
      });
  co_return co_await shown;
}

}  // namespace app
