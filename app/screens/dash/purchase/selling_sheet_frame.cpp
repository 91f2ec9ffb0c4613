#include "app/screens/dash/purchase/selling_sheet_frame.h"

#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"

namespace app {

namespace {
constexpr int kSide = 20;
constexpr int kButtonHeight = 48;
constexpr unsigned kStepSlide = 250;  // ms
}  // namespace

SellingSheetFrame::SellingSheetFrame(HttpClient panel, SheetHandle& handle,
                                     const char* firstStepKey)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      panel_(std::move(panel)),
      handle_(handle),
      steps_(firstStepKey),
      submit_(tr("purchase.submit_order")),
      pay_(tr("purchase.pay_now", formatPriceCny(0))) {}

SellingSheetFrame::~SellingSheetFrame() {
  lifetime_.end();
}

void SellingSheetFrame::install(Gtk::Widget& firstStep, Gtk::Widget& orderStep) {
  handleBar_.set_size_request(40, 4);
  handleBar_.set_halign(Gtk::ALIGN_CENTER);
  handleBar_.set_margin_top(10);
  handleBar_.set_margin_bottom(14);
  handleBar_.get_style_context()->add_class("oc-sheet-handle");
  pack_start(handleBar_, Gtk::PACK_SHRINK);

  steps_.set_margin_bottom(16);
  pack_start(steps_, Gtk::PACK_SHRINK);

  body_.set_vhomogeneous(false);
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT);
  body_.set_transition_duration(kStepSlide);
  body_.add(firstStep, "first");
  body_.add(orderStep, "order");
  body_.set_margin_start(kSide);
  body_.set_margin_end(kSide);
  body_.set_margin_bottom(8);
  // The sheet may take the whole window; the steps scroll inside it.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.get_style_context()->add_class("oc-sheet-wrapper");
  scroller_.add(body_);
  // Fading edges tell that more of the step lies above or below.
  scrollEdges_ = std::make_unique<ScrollShadow>(scroller_, Theme::instance().scheme().sheet());
  pack_start(*scrollEdges_, Gtk::PACK_EXPAND_WIDGET);

  submit_.signal_clicked().connect([this] { submit(); });
  pay_.signal_clicked().connect([this] { pay(); });
  bottom_.set_vhomogeneous(false);
  bottom_.add(submit_, "submit");
  bottom_.add(pay_, "pay");
  bottom_.set_size_request(-1, kButtonHeight);
  bottom_.set_margin_start(kSide);
  bottom_.set_margin_end(kSide);
  bottom_.set_margin_top(8);
  bottom_.set_margin_bottom(16);
  pack_start(bottom_, Gtk::PACK_SHRINK);

  Theme::instance().signal_changed().connect(sigc::track_obj([this] { refresh(); }, *this));
  show_all_children();
  refresh();
}

void SellingSheetFrame::showFrame(const OrderPayment& state, bool canSubmit) {
  scrollEdges_->setColor(Theme::instance().scheme().sheet());
  steps_.setStep(state.step);
  body_.set_visible_child(state.step == 0 ? "first" : "order");
  bottom_.set_visible_child(state.step == 0 ? "submit" : "pay");
  submit_.setLoading(state.submitting);
  submit_.set_sensitive(canSubmit && !state.submitting);
  pay_.setText(tr("purchase.pay_now", formatPriceCny(state._payAmount())));
  pay_.setLoading(state.paying);
  pay_.set_sensitive(state.canPay());
}

SellingSheet SellingSheetFrame::selling(OrderPayment& state) {
  return {panel_, lifetime_, handle_, *this, state, [this] { refresh(); }};
}

}  // namespace app
