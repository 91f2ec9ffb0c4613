#include "app/screens/dash/settings/proxy/applied_list_page.h"

#include "app/screens/dash/settings/proxy/divided_card.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/tinted_pill.h"
#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"

namespace app {
namespace {

Gtk::Widget& rowWidget(const AppliedListPage::Row& row, std::function<void()> onOpen,
                       std::function<void(bool)> onToggle) {
  auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
  auto* left = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
  auto* icon = Gtk::manage(new Icon(row.icon, 22));
  icon->get_style_context()->add_class("oc-primary-text");
  icon->set_valign(Gtk::ALIGN_CENTER);
  auto* texts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 3));
  auto* top = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6));
  auto* title = Gtk::manage(new Gtk::Label(row.title));
  setTextStyle(*title, 15, Pango::WEIGHT_SEMIBOLD);
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_single_line_mode(true);
  if (row.monospaceTitle) {
    Pango::AttrList attributes = title->get_attributes();
    Pango::AttrString family = Pango::Attribute::create_attr_family("monospace");
    attributes.insert(family);
    title->set_attributes(attributes);
  }
  top->pack_start(*title, Gtk::PACK_SHRINK);
  title->set_hexpand(false);
  auto* pill = Gtk::manage(new TintedPill(6));
  const Color tint = row.badgeColor.value_or(Theme::instance().scheme().primary);
  pill->setFill(tint.withAlpha(0.14));
  pill->setPadding(6, 2);
  auto* badge = Gtk::manage(new Gtk::Label(row.badge));
  setTextStyle(*badge, 11, Pango::WEIGHT_SEMIBOLD, tint);
  pill->pack_start(*badge, Gtk::PACK_SHRINK);
  pill->set_valign(Gtk::ALIGN_CENTER);
  top->pack_start(*pill, Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::manage(new Gtk::Label(row.subtitle));
  setTextStyle(*subtitle, 12);
  subtitle->get_style_context()->add_class("oc-muted");
  subtitle->set_xalign(0);
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  subtitle->set_single_line_mode(true);
  texts->pack_start(*top, Gtk::PACK_SHRINK);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  left->pack_start(*icon, Gtk::PACK_SHRINK);
  left->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  left->set_opacity(row.enabled ? 1.0 : 0.4);
  left->set_margin_top(12);
  left->set_margin_bottom(12);
  auto* open = Gtk::manage(new Pressable(*left, std::move(onOpen)));
  open->setAccessibleName(row.title);
  auto* toggle = Gtk::manage(new Gtk::Switch());
  toggle->set_active(row.enabled);
  toggle->set_valign(Gtk::ALIGN_CENTER);
  toggle->get_accessible()->set_name(row.switchName);
  toggle->property_active().signal_changed().connect(
      [toggle, onToggle = std::move(onToggle)] { onToggle(toggle->get_active()); });
  line->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);
  line->pack_end(*toggle, Gtk::PACK_SHRINK);
  line->set_margin_start(16);
  line->set_margin_end(16);
  return *line;
}

}  // namespace

AppliedListPage::AppliedListPage(AppServices& services, std::string prefix, std::string emptyIcon,
                                 std::string hintKey)
    : ProxyPageFrame(prefix + ".title", prefix + ".add_title", [this] { onAdd(); }),
      services_(services),
      prefix_(std::move(prefix)),
      applyButton_(tr(prefix_ + ".apply"), AppButton::Kind::Filled),
      emptyIcon_(std::move(emptyIcon), 64),
      emptyAdd_(tr(prefix_ + ".add_title"), AppButton::Kind::Filled) {
  bannerText_.set_text(tr(prefix_ + ".changed_pending"));
  bannerText_.set_line_wrap(true);
  bannerText_.set_xalign(0);
  setTextStyle(bannerText_, 13);
  bannerIcon_.get_style_context()->add_class("oc-primary-text");
  bannerIcon_.set_valign(Gtk::ALIGN_CENTER);
  applyButton_.set_valign(Gtk::ALIGN_CENTER);
  applyButton_.get_accessible()->set_name(tr(prefix_ + ".apply"));
  applyButton_.signal_clicked().connect([this] { detach(_apply()); });
  banner_.pack_start(bannerIcon_, Gtk::PACK_SHRINK);
  banner_.pack_start(bannerText_, Gtk::PACK_EXPAND_WIDGET);
  banner_.pack_end(applyButton_, Gtk::PACK_SHRINK);
  banner_.get_style_context()->add_class("oc-banner");
  banner_.set_margin_start(16);
  banner_.set_margin_end(16);
  banner_.set_margin_bottom(8);
  banner_.set_border_width(10);
  banner_.set_no_show_all(true);

  emptyIcon_.get_style_context()->add_class("oc-muted");
  emptyTitle_.set_text(tr(prefix_ + ".empty"));
  setTextStyle(emptyTitle_, 16, Pango::WEIGHT_SEMIBOLD);
  emptyHint_.set_text(tr(prefix_ + ".empty_hint"));
  emptyHint_.set_line_wrap(true);
  emptyHint_.set_justify(Gtk::JUSTIFY_CENTER);
  emptyHint_.get_style_context()->add_class("oc-muted");
  setTextStyle(emptyHint_, 13);
  emptyAdd_.set_halign(Gtk::ALIGN_CENTER);
  emptyAdd_.get_accessible()->set_name(tr(prefix_ + ".add_title"));
  emptyAdd_.signal_clicked().connect([this] { onAdd(); });
  emptyView_.set_valign(Gtk::ALIGN_CENTER);
  emptyView_.set_margin_start(32);
  emptyView_.set_margin_end(32);
  emptyView_.pack_start(emptyIcon_, Gtk::PACK_SHRINK);
  emptyView_.pack_start(emptyTitle_, Gtk::PACK_SHRINK);
  emptyView_.pack_start(emptyHint_, Gtk::PACK_SHRINK);
  emptyView_.pack_start(emptyAdd_, Gtk::PACK_SHRINK);

  hint_.set_text(tr(hintKey));
  hint_.set_line_wrap(true);
  hint_.set_xalign(0);
  hint_.get_style_context()->add_class("oc-muted");
  setTextStyle(hint_, 12);
  hint_.set_margin_start(20);
  hint_.set_margin_end(20);
  listColumn_.set_margin_top(4);
  listColumn_.set_margin_bottom(16);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(listColumn_);

  faces_.add(spinner_, "loading");
  faces_.add(emptyView_, "empty");
  faces_.add(scroller_, "list");
  body().pack_start(banner_, Gtk::PACK_SHRINK);
  body().pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  faces_.show_all();
  faces_.set_visible_child("loading");
}

void AppliedListPage::showRows(std::vector<Row> rows) {
  loading_ = false;
  if (card_ != nullptr) listColumn_.remove(*card_);  // a managed card goes with it
  listColumn_.remove(hint_);
  card_ = nullptr;
  if (rows.empty()) {
    faces_.set_visible_child("empty");
    return;
  }
  std::vector<Gtk::Widget*> lines;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    lines.push_back(&rowWidget(
        rows[index], [this, index] { onOpen(index); },
        [this, index](bool value) { onToggle(index, value); }));
  }
  card_ = &dividedCard(lines, 50);
  listColumn_.pack_start(*card_, Gtk::PACK_SHRINK);
  listColumn_.pack_start(hint_, Gtk::PACK_SHRINK);
  listColumn_.show_all();
  faces_.set_visible_child("list");
}

Task<void> AppliedListPage::_persistAndMark(Task<void> save) {
  const auto alive = lifetime().guard();
  try {
    co_await save;
  } catch (const std::exception&) {
    if (!alive) co_return;
    AppToast::error(*this, tr("network.operation_failed"));
    co_return;
  }
  if (!alive) co_return;
  pending_ = services_.core().isRunning();
  showBanner();
}

Task<void> AppliedListPage::_apply() {
  if (applying_) co_return;
  const auto alive = lifetime().guard();
  applying_ = true;
  showBanner();
  bool restarted = false;
  try {
    Task<bool> restarting = services_.core().restartCore();
    restarted = co_await restarting;
  } catch (const std::exception&) {
    restarted = false;
  }
  if (!alive) co_return;
  applying_ = false;
  if (restarted) {
    pending_ = false;
    AppToast::success(*this, tr(prefix_ + ".applied"));
  } else {
    AppToast::error(*this, tr(prefix_ + ".apply_failed"));
  }
  showBanner();
  // Whatever the outcome: the user asked to leave.
  if (leaving_) Shell::of(*this).navigator().pop();
}

bool AppliedListPage::holdsBack() {
  if (!pending_ && !applying_) return false;
  // Leaves once the restart (this one or one running already) has ended.
  const bool running = applying_;
  leaving_ = true;
  if (!running) detach(_apply());
  return true;
}

void AppliedListPage::showBanner() {
  // The banner is left out of the page's show_all, so its parts are shown
  // here with it.
  for (Gtk::Widget* part : banner_.get_children()) part->show_all();
  banner_.set_visible(pending_);
  applyButton_.setLoading(applying_);
}

}  // namespace app
