/*
 * Lays out a plan as name and traffic pill, optional description, divider and footer, and wraps
 * the column in an AppCard. The constructor settles the structure once from plan_: a blank
 * description adds no RichContent, and a plan without offered periods gets the free_ label in
 * place of buy_. A null buy_ therefore marks a plan that cannot be bought, which is how
 * footerText() reads it. Label styles and the pill's colour are left to restyle(), which runs at
 * the end of construction and again on each theme change.
 */
#include "app/components/plan_card.h"

#include "app/components/kit/app_card.h"
#include "app/components/rich_content.h"
#include "app/components/theme/theme.h"
#include "app/models/billing_period.h"
#include "app/models/money_format.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"

namespace app {

namespace {

constexpr int kInsets = 16;

// Expects 0 to 1 and rounds to the nearest 16-bit step: 0.5 gives 32767.5 + 0.5 = 32768.
guint16 channel(double value) {
  return static_cast<guint16>(value * 65535 + 0.5);
}

// Replaces the label's whole attribute list, so size, weight and colour have to be given together.
// The size is absolute, not in points.
void style(Gtk::Label& label, double size, Pango::Weight weight, const Color& color) {
  Pango::AttrList attributes;
  auto sizeAttribute = Pango::Attribute::create_attr_size_absolute(static_cast<int>(size * PANGO_SCALE));
  attributes.insert(sizeAttribute);
  auto weightAttribute = Pango::Attribute::create_attr_weight(weight);
  attributes.insert(weightAttribute);
  auto colorAttribute =
      Pango::Attribute::create_attr_foreground(channel(color.r), channel(color.g), channel(color.b));
  attributes.insert(colorAttribute);
  label.set_attributes(attributes);
}

}  // namespace

PlanCard::PlanCard(PlanData plan, BuyAction onBuy)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), plan_(std::move(plan)), onBuy_(std::move(onBuy)) {
  name_.set_text(plan_.name);
  name_.set_xalign(0);
  name_.set_line_wrap(true);
  name_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  header_.pack_start(name_, Gtk::PACK_EXPAND_WIDGET);
  trafficText_.set_text(std::to_string(plan_.transferEnable) + " GB");
  traffic_.pack_start(trafficText_, Gtk::PACK_SHRINK);
  traffic_.setPadding(10, 4);
  traffic_.set_valign(Gtk::ALIGN_CENTER);
  header_.pack_end(traffic_, Gtk::PACK_SHRINK);
  column_.pack_start(header_, Gtk::PACK_SHRINK);

  if (!trimmed(plan_.content).empty()) {
    auto* content = Gtk::make_managed<RichContent>(plan_.content);
    content->set_margin_top(10);
    column_.pack_start(*content, Gtk::PACK_SHRINK);
  }

  divider_.set_size_request(-1, 1);
  divider_.get_style_context()->add_class("oc-divider");
  divider_.set_margin_top(14);
  divider_.set_margin_bottom(14);
  column_.pack_start(divider_, Gtk::PACK_SHRINK);

  const std::vector<PeriodOffer> offers = plan_.offeredPeriods();
  if (offers.empty()) {
    free_.set_text(tr("purchase.free"));
    free_.set_xalign(0);
    column_.pack_start(free_, Gtk::PACK_SHRINK);
  } else {
    // Relies on a non-empty `offers` meaning that cheapestOffer() has a value.
    const std::string price = formatPriceCny(plan_.cheapestOffer()->price);
    buy_ = std::make_unique<AppButton>(offers.size() == 1 ? price : tr("purchase.from_price", price));
    buy_->signal_clicked().connect(sigc::mem_fun(*this, &PlanCard::buy));
    column_.pack_start(*buy_, Gtk::PACK_SHRINK);
  }

  pack_start(*Gtk::make_managed<AppCard>(column_, kInsets), Gtk::PACK_SHRINK);
  restyle();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &PlanCard::restyle));
  show_all_children();
}

PlanCard::~PlanCard() = default;

Glib::ustring PlanCard::footerText() const {
  return buy_ ? buy_->text() : free_.get_text();
}

// Looks the offer up again instead of keeping it; plan_ stays unchanged after construction, so
// this is the offer whose price the button shows.
void PlanCard::buy() {
  const std::optional<PeriodOffer> offer = plan_.cheapestOffer();
  if (offer && onBuy_) onBuy_(plan_, periodLabel(offer->periodKey), offer->periodKey, offer->price);
}

void PlanCard::restyle() {
  const ColorScheme& scheme = Theme::instance().scheme();
  style(name_, 17, Pango::WEIGHT_BOLD, scheme.onSurface);
  style(trafficText_, 12, Pango::WEIGHT_SEMIBOLD, scheme.primary);
  // The pill is the text's own colour at low opacity, a little stronger on a dark theme.
  traffic_.setFill(scheme.primary.withAlpha(scheme.dark() ? 0.18 : 0.10));
  style(free_, 14, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
}

}  // namespace app
