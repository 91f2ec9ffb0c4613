#include "app/screens/auth/email_suffix_sheet.h"

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/sheet_layer.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kRowHeight = 52;
constexpr int kSide = 20;
constexpr int kTextSize = 15;
constexpr int kCheckSize = 20;
}  // namespace

EmailSuffixSheet::EmailSuffixSheet(SheetHandle& handle, const std::vector<std::string>& suffixes,
                                   const std::string& current)
    : BottomSheetWrapper({}) {
  for (const std::string& suffix : suffixes) {
    auto row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    auto label = Gtk::make_managed<Gtk::Label>("@" + suffix);
    setTextStyle(*label, kTextSize, suffix == current ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL);
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    if (suffix == current) {
      auto check = Gtk::make_managed<Icon>("check", kCheckSize);
      check->get_style_context()->add_class("oc-primary-text");
      row->pack_end(*check, Gtk::PACK_SHRINK);
    }
    row->set_size_request(-1, kRowHeight);
    row->set_margin_start(kSide);
    row->set_margin_end(kSide);
    auto tap = Gtk::make_managed<Pressable>(*row, [&handle, suffix] { handle.close(suffix); });
    tap->setAccessibleName("@" + suffix);
    column().pack_start(*tap, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

}  // namespace app
