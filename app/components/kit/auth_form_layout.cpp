#include "app/components/kit/auth_form_layout.h"

#include <algorithm>

#include "app/platform/localization.h"

namespace app {

namespace {
constexpr int kTopBarHeight = 56;
constexpr int kBackTarget = 48, kBackIconSize = 24, kBackInset = 4;
// What the screen's height loses besides the top bar: the body's own
// spacing and the bottom bar, give or take.
constexpr int kReserved = 120;
constexpr int kSide = 20, kTop = 32, kBottom = 20;
constexpr int kBelowTitle = 8, kBelowSubtitle = 28;
constexpr int kButtonAbove = 8, kButtonBelow = 16;
}  // namespace

AuthFormLayout::AuthFormLayout(const Glib::ustring& title, const Glib::ustring& subtitle,
                               const std::vector<Gtk::Widget*>& children,
                               const Glib::ustring& buttonText, Callback onSubmit, Callback onBack,
                               bool loading)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      onSubmit_(std::move(onSubmit)),
      hasTopBar_(onBack != nullptr),
      title_(title),
      subtitle_(subtitle),
      button_(buttonText, AppButton::Kind::Filled),
      viewHeight_(*this, [this](int height) { fitColumn(height); }) {
  get_style_context()->add_class("oc-auth-form");

  if (hasTopBar_) {
    topBar_.get_style_context()->add_class("oc-topbar");
    topBar_.set_size_request(-1, kTopBarHeight);
    backIcon_ = std::make_unique<Icon>("arrow_back", kBackIconSize);
    back_ = std::make_unique<Pressable>(*backIcon_, std::move(onBack));
    back_->set_size_request(kBackTarget, kBackTarget);
    back_->set_valign(Gtk::ALIGN_CENTER);
    back_->set_margin_start(kBackInset);
    back_->setAccessibleName(tr("common.back"));
    topBar_.pack_start(*back_, Gtk::PACK_SHRINK);
    pack_start(topBar_, Gtk::PACK_SHRINK);
  }

  title_.get_style_context()->add_class("oc-auth-title");
  subtitle_.get_style_context()->add_class("oc-auth-subtitle");
  for (Gtk::Label* label : {&title_, &subtitle_}) {
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  title_.set_margin_bottom(kBelowTitle);
  subtitle_.set_margin_bottom(kBelowSubtitle);
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_vexpand(true);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  column_.pack_start(subtitle_, Gtk::PACK_SHRINK);
  for (Gtk::Widget* child : children) column_.pack_start(*child, Gtk::PACK_SHRINK);

  columnArea_.set_margin_start(kSide);
  columnArea_.set_margin_end(kSide);
  columnArea_.set_margin_top(kTop);
  columnArea_.set_margin_bottom(kBottom);
  columnArea_.pack_start(column_, Gtk::PACK_EXPAND_WIDGET);

  // Scrolls (wheel, touchpad) without a scroll bar.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.set_vexpand(true);
  scroller_.add(columnArea_);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller_.get_child())) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  }
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  button_.set_margin_start(kSide);
  button_.set_margin_end(kSide);
  button_.set_margin_top(kButtonAbove);
  button_.set_margin_bottom(kButtonBelow);
  button_.signal_clicked().connect(sigc::mem_fun(*this, &AuthFormLayout::onButtonClicked));
  pack_end(button_, Gtk::PACK_SHRINK);

  show_all_children();
  setLoading(loading);
}

AuthFormLayout::~AuthFormLayout() = default;

void AuthFormLayout::setLoading(bool loading) {
  loading_ = loading;
  button_.setLoading(loading);
}

void AuthFormLayout::fitColumn(int viewHeight) {
  // A view 800 high gives 800 - 56 - 120 = 624 with the top bar and 680 without it. A view of 150
  // with the bar would give -26, so the result is held at 0.
  columnMinimum_ = std::max(0, viewHeight - (hasTopBar_ ? kTopBarHeight : 0) - kReserved);
  columnArea_.set_size_request(-1, columnMinimum_);
}

void AuthFormLayout::onButtonClicked() {
  // An insensitive button gets no clicks from the pointer, but activation
  // from assistive tools or code still lands here.
  if (loading_) return;
  // The copy keeps the function alive while it runs, even if it destroys this layout; no member is
  // touched after the call. An empty callback is skipped.
  if (auto submit = onSubmit_) submit();
}

}  // namespace app
