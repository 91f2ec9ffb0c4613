#include "app/screens/dash/settings/proxy/app_picker_sheet.h"

#include <memory>

#include "app/components/kit/pressable.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/singbox/app_list_service.h"

namespace app {
namespace {

// The entry's own image, 34 × 34, when it brings one.
Gtk::Widget* iconImage(const PickableEntry& entry) {
  if (!entry.icon || entry.icon->empty()) return nullptr;
  try {
    auto loader = Gdk::PixbufLoader::create();
    loader->set_size(34, 34);
    loader->write(reinterpret_cast<const guint8*>(entry.icon->data()), entry.icon->size());
    loader->close();
    if (auto pixbuf = loader->get_pixbuf()) return Gtk::manage(new Gtk::Image(pixbuf));
  } catch (const Glib::Error&) {
    // An image GDK cannot read gets the plain tile.
  }
  return nullptr;
}

}  // namespace

Task<std::optional<std::vector<std::string>>> showAppPickerSheet(
    Gtk::Widget& context, std::vector<std::string> initialValues, bool installed) {
  Task<std::optional<std::vector<std::string>>> shown =
      showAppBottomSheet<std::vector<std::string>>(
          context, [initialValues, installed](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
            return std::make_unique<AppPickerSheet>(handle, initialValues, installed);
          });
  co_return co_await shown;
}

AppPickerSheet::AppPickerSheet(SheetHandle& handle, std::vector<std::string> initialValues,
                               bool installed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      handle_(handle),
      installed_(installed),
      model_(std::move(initialValues)),
      cancel_(tr("common.cancel"), AppButton::Kind::Outlined),
      done_(tr("routing.picker_done", 0), AppButton::Kind::Filled) {
  set_border_width(16);
  auto handleBar = Gtk::manage(new Gtk::Box());
  handleBar->get_style_context()->add_class("oc-sheet-handle");
  handleBar->set_size_request(36, 4);
  handleBar->set_halign(Gtk::ALIGN_CENTER);
  pack_start(*handleBar, Gtk::PACK_SHRINK);

  title_.set_text(tr(installed ? "routing.pick_app" : "routing.pick_process"));
  setTextStyle(title_, 18, Pango::WEIGHT_BOLD);
  title_.set_xalign(0);
  setTextStyle(count_, 13);
  count_.get_style_context()->add_class("oc-primary-text");
  header_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  header_.pack_end(count_, Gtk::PACK_SHRINK);
  pack_start(header_, Gtk::PACK_SHRINK);

  searchField_.label().get_style_context()->add_class("oc-input-hint");
  search_.set_has_frame(false);
  search_.signal_changed().connect([this] { showList(); });
  searchBox_.get_style_context()->add_class("oc-input");
  searchIcon_.get_style_context()->add_class("oc-muted");
  searchIcon_.set_margin_start(12);
  searchBox_.pack_start(searchIcon_, Gtk::PACK_SHRINK);
  searchBox_.pack_start(searchField_, Gtk::PACK_EXPAND_WIDGET);
  searchBox_.set_size_request(-1, 44);
  pack_start(searchBox_, Gtk::PACK_SHRINK);

  empty_.set_text(tr("routing.picker_empty"));
  empty_.get_style_context()->add_class("oc-muted");
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(rows_);
  faces_.add(spinner_, "loading");
  faces_.add(empty_, "empty");
  faces_.add(scroller_, "list");
  // 82 % of the window's 647 with the header and buttons taken off.
  faces_.set_size_request(-1, 360);
  pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);

  cancel_.get_accessible()->set_name(tr("common.cancel"));
  cancel_.signal_clicked().connect([this] { handle_.close(); });
  done_.signal_clicked().connect([this] { handle_.close(model_.selectedValues()); });
  actions_.pack_start(cancel_, Gtk::PACK_EXPAND_WIDGET);
  actions_.pack_start(done_, Gtk::PACK_EXPAND_WIDGET);
  cancel_.set_size_request(100, -1);
  done_.set_size_request(200, -1);
  pack_start(actions_, Gtk::PACK_SHRINK);

  show_all();
  faces_.set_visible_child("loading");
  showCount();
  detach(load());
}

Task<void> AppPickerSheet::load() {
  const auto alive = lifetime_.guard();
  Task<std::vector<PickableEntry>> fetching =
      installed_ ? AppListService::fetchInstalledApps() : AppListService::fetchRunningProcesses();
  std::vector<PickableEntry> fetched = co_await fetching;
  if (!alive || !handle_.open()) co_return;
  model_.setFetched(std::move(fetched));
  loading_ = false;
  showList();
}

void AppPickerSheet::showList() {
  if (loading_) return;
  for (Gtk::Widget* row : rows_.get_children()) {
    rows_.remove(*row);
    delete row;
  }
  const std::vector<PickableEntry> shown = model_.filtered(search_.get_text());
  if (shown.empty()) {
    faces_.set_visible_child("empty");
    return;
  }
  for (const PickableEntry& entry : shown) {
    auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
    line->set_margin_top(6);
    line->set_margin_bottom(6);
    Gtk::Widget* image = iconImage(entry);
    if (image == nullptr) {
      auto* tile = Gtk::manage(new Gtk::Box());
      tile->get_style_context()->add_class("oc-count-pill");
      tile->set_size_request(34, 34);
      auto* symbol = Gtk::manage(new Icon(installed_ ? "apps" : "terminal", 20));
      symbol->set_halign(Gtk::ALIGN_CENTER);
      symbol->set_valign(Gtk::ALIGN_CENTER);
      tile->set_center_widget(*symbol);
      image = tile;
    }
    image->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*image, Gtk::PACK_SHRINK);
    auto* texts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2));
    texts->set_valign(Gtk::ALIGN_CENTER);
    auto* label = Gtk::manage(new Gtk::Label(entry.label));
    setTextStyle(*label, 14, Pango::WEIGHT_SEMIBOLD);
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
    if (entry.packageName != entry.label) {
      auto* value = Gtk::manage(new Gtk::Label(entry.packageName));
      setTextStyle(*value, 11);
      Pango::AttrList attributes;
      Pango::AttrString family = Pango::Attribute::create_attr_family("monospace");
      attributes.insert(family);
      value->set_attributes(attributes);
      value->get_style_context()->add_class("oc-muted");
      value->set_xalign(0);
      value->set_ellipsize(Pango::ELLIPSIZE_END);
      texts->pack_start(*value, Gtk::PACK_SHRINK);
    }
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    const bool ticked = model_.selected(entry.packageName);
    auto* mark = Gtk::manage(new Icon(ticked ? "check_circle" : "radio_button_unchecked", 22));
    mark->get_style_context()->add_class(ticked ? "oc-primary-text" : "oc-muted");
    line->pack_end(*mark, Gtk::PACK_SHRINK);
    const std::string value = entry.packageName;
    auto* row = new Pressable(*line, [this, value] {
      model_.toggle(value);
      showCount();
      // Rebuilt after the tap's handler has returned: the row is replaced.
      Glib::signal_idle().connect_once([this, guard = lifetime_.guard()] {
        if (guard) showList();
      });
    });
    row->setAccessibleName(entry.label);
    rows_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  rows_.show_all();
  faces_.set_visible_child("list");
}

void AppPickerSheet::showCount() {
  const std::size_t count = model_.selectedValues().size();
  count_.set_text(count > 0 ? tr("routing.picker_selected", count) : "");
  done_.setText(tr("routing.picker_done", count));
  done_.get_accessible()->set_name(tr("routing.picker_done", count));
}

}  // namespace app
