/*
 * Puts the handle and the given children into one column inside a scrolled window. viewHeight_
 * reports a height to limitHeight, which sets the cap beyond which the column scrolls.
 */
#include "app/components/kit/bottom_sheet_wrapper.h"

namespace app {

namespace {
constexpr double kMaxShareOfScreen = 0.85;
constexpr int kSide = 20, kTop = 20, kBottom = 16;
constexpr int kHandleWidth = 40, kHandleHeight = 4, kBelowHandle = 16;
}  // namespace

// The second parameter has no name because both of its values give the same layout.
BottomSheetWrapper::BottomSheetWrapper(const std::vector<Gtk::Widget*>& children, bool)
    : viewHeight_(*this, [this](int height) { limitHeight(height); }) {
  get_style_context()->add_class("oc-sheet-wrapper");
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Without this the scrolled window would ask only for its small minimum height, however tall the
  // column is.
  set_propagate_natural_height(true);
  set_shadow_type(Gtk::SHADOW_NONE);

  column_.set_margin_start(kSide);
  column_.set_margin_end(kSide);
  column_.set_margin_top(kTop);
  column_.set_margin_bottom(kBottom);

  handle_.get_style_context()->add_class("oc-sheet-handle");
  handle_.set_size_request(kHandleWidth, kHandleHeight);
  handle_.set_halign(Gtk::ALIGN_CENTER);
  handle_.set_margin_bottom(kBelowHandle);
  column_.pack_start(handle_, Gtk::PACK_SHRINK);
  for (Gtk::Widget* child : children) column_.pack_start(*child, Gtk::PACK_SHRINK);
  handle_.show();
  column_.show();

  add(column_);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  }
}

void BottomSheetWrapper::limitHeight(int viewHeight) {
  // The cast drops the fraction: a view 805 high gives 684.25, so the cap is 684.
  set_max_content_height(static_cast<int>(viewHeight * kMaxShareOfScreen));
}

}  // namespace app
