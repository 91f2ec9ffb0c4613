#include "app/screens/dash/tab_bar_cell.h"

#include <cmath>

#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr double kIconSize = 22;
constexpr double kSelectedScale = 1.15;
// The slot is large enough for the grown icon, so nothing of it is cut.
constexpr int kSlotSize = 26;
constexpr int kLabelSize = 10;
constexpr int kIconLabelGap = 3;
constexpr int kRegular = 400, kSemiBold = 600;
constexpr auto kChange = std::chrono::milliseconds(200);

// The plain cells' grey: a little lighter on the dark theme, so it reads
// as clearly there as on the light one.
Color idleColor(const ColorScheme& scheme) {
  return scheme.dark() ? Color::fromArgb(0xFFA1A1AA) : Color::fromArgb(0xFF8E8E93);
}
}  // namespace

ScaledSlot::ScaledSlot() {
  set_visible_window(false);
  set_size_request(kSlotSize, kSlotSize);
}

void ScaledSlot::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  queue_draw();
}

bool ScaledSlot::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  // Moving the origin to the centre and back keeps the centre fixed. In a slot 26 wide at scale
  // 1.15, an icon edge at x = 2 moves to 13 - 11 * 1.15 = 0.35, still inside the slot.
  cr->translate(w / 2, h / 2);
  cr->scale(scale_, scale_);
  cr->translate(-w / 2, -h / 2);
  Gtk::EventBox::on_draw(cr);
  cr->restore();
  return false;
}

TabBarCell::TabBarCell(const std::string& icon, const Glib::ustring& label,
                       std::function<void()> onTap)
    : icon_(icon, kIconSize), label_(label), target_(column_, std::move(onTap)), change_(*this) {
  get_style_context()->add_class("oc-tab-cell");
  slot_.add(icon_);
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_spacing(kIconLabelGap);
  column_.pack_start(slot_, Gtk::PACK_SHRINK);
  column_.pack_start(label_, Gtk::PACK_SHRINK);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  target_.setAccessibleName(label);
  target_.setAccessibleRole(Atk::ROLE_PAGE_TAB);
  target_.setSelected(false);
  pack_start(target_, Gtk::PACK_EXPAND_WIDGET);

  change_.onTick(
      [this](double t) { applyEmphasis(from_ + (to_ - from_) * applyCurve(Curve::EaseOut, t)); });
  themeChanged_ = Theme::instance().signal_changed().connect([this] { restyle(); });
  restyle();
  show_all_children();
}

void TabBarCell::setLabel(const Glib::ustring& label) {
  label_.set_text(label);
  target_.setAccessibleName(label);
}

TabBarCell::~TabBarCell() {
  // The handler is a lambda holding a plain `this`, which sigc++ does not track, so it has to be
  // disconnected before the cell goes.
  themeChanged_.disconnect();
}

void TabBarCell::setSelected(bool selected, bool animate) {
  if (selected == selected_) return;
  selected_ = selected;
  target_.setSelected(selected);
  from_ = emphasis_;
  to_ = selected ? 1 : 0;
  if (!animate) {
    change_.stop();
    applyEmphasis(to_);
    return;
  }
  change_.setValue(0);
  change_.forward(kChange);
}

int TabBarCell::labelWeight() const {
  // Half-way through, 400 + 200 * 0.5 gives 500.
  return static_cast<int>(std::lround(kRegular + (kSemiBold - kRegular) * emphasis_));
}

void TabBarCell::applyEmphasis(double emphasis) {
  emphasis_ = emphasis;
  restyle();
}

void TabBarCell::restyle() {
  const ColorScheme& scheme = Theme::instance().scheme();
  const Color color = Color::lerp(idleColor(scheme), scheme.primary, emphasis_);
  slot_.setScale(1 + (kSelectedScale - 1) * emphasis_);
  icon_.setColor(color);
  setTextStyle(label_, kLabelSize, static_cast<Pango::Weight>(labelWeight()), color);
}

}  // namespace app
