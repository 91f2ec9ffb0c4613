#include "app/screens/dash/purchase/plan_step.h"

#include "app/components/theme/status_colors.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_rows.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kGap = 10;
}  // namespace

PlanStep::PlanStep(const BuySheetState& state, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      actions_(std::move(actions)),
      coupon_(Gtk::EntryBuffer::create()),
      couponInput_(tr("purchase.coupon_hint"), false, TextInputAction::Done, KeyboardKind::Text,
                   coupon_, [this](const Glib::ustring&) { actions_.checkCoupon(); }),
      couponApplied_("check_circle", 20, kStatusGood),
      verify_(tr("purchase.verify"), AppButton::Kind::Outlined),
      checking_(10) {
  name_.set_text(state_.plan.name);
  name_.set_xalign(0);
  name_.set_line_wrap(true);
  setTextStyle(name_, 18, Pango::WEIGHT_BOLD);
  pack_start(name_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.billing_period")), Gtk::PACK_SHRINK);
  for (const PeriodOption& period : state_.periods) {
    chipList_.push_back(
        Gtk::make_managed<PeriodChip>(period, [this, period] { actions_.selectPeriod(period); }));
  }
  fillChipGrid(chips_, {chipList_.begin(), chipList_.end()});
  pack_start(chips_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.coupon")), Gtk::PACK_SHRINK);
  couponApplied_.set_margin_end(14);
  couponApplied_.set_no_show_all(true);
  couponInput_.pack_start(couponApplied_, Gtk::PACK_SHRINK);
  verify_.signal_clicked().connect([this] { actions_.checkCoupon(); });
  checking_.set_size_request(48, 48);
  verifySlot_.add(verify_, "verify");
  verifySlot_.add(checking_, "checking");
  verifySlot_.set_valign(Gtk::ALIGN_CENTER);
  couponRow_.set_spacing(kGap);
  couponRow_.pack_start(couponInput_, Gtk::PACK_EXPAND_WIDGET);
  couponRow_.pack_start(verifySlot_, Gtk::PACK_SHRINK);
  pack_start(couponRow_, Gtk::PACK_SHRINK);

  couponMessage_.set_xalign(0);
  couponMessage_.set_line_wrap(true);
  couponMessage_.set_margin_top(8);
  couponMessage_.set_no_show_all(true);
  couponMessage_.get_style_context()->add_class("oc-error-text");
  setTextStyle(couponMessage_, 12);
  pack_start(couponMessage_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.cost_detail")), Gtk::PACK_SHRINK);
  pack_start(costs_, Gtk::PACK_SHRINK);
  show_all_children();
  update();
}

std::string PlanStep::couponCode() const {
  // Returns a copy, so the result outlives the temporary text read from the buffer.
  return std::string(trimmed(coupon_->get_text().raw()));
}

void PlanStep::update() {
  for (std::size_t i = 0; i < chipList_.size(); ++i) {
    // Relies on the periods staying as they were at construction. A key that matches none leaves
    // all chips unchosen.
    chipList_[i]->update(state_.periods[i].key == state_._periodKey);
  }
  couponApplied_.set_visible(state_.coupon.has_value());
  verifySlot_.set_visible_child(state_.couponChecking ? "checking" : "verify");
  couponMessage_.set_text(state_.couponMessage.value_or(""));
  couponMessage_.set_visible(state_.couponMessage.has_value());

  Gtk::Box& rows = costs_.content();
  // The cost rows are rebuilt on each update, since the discount row exists only while a coupon is
  // applied.
  clearRows(rows);
  rows.pack_start(costRow(tr("purchase.plan_amount"), state_._periodFen), Gtk::PACK_SHRINK);
  if (state_.coupon) {
    rows.pack_start(costRow(tr("purchase.discount"), state_._discountFen(), CostLine::Deduction),
                    Gtk::PACK_SHRINK);
  }
  rows.pack_start(costDivider(), Gtk::PACK_SHRINK);
  rows.pack_start(costRow(tr("purchase.total"), state_._finalFen(), CostLine::Total),
                  Gtk::PACK_SHRINK);
}

}  // namespace app
