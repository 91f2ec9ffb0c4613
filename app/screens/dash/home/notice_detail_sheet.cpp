/*
 * Builds the sheet once from a notice's trimmed title and content, leaving out whichever is empty,
 * and has ViewHeight call fit() with the height that limits the scrolling part.
 */
#include "app/screens/dash/home/notice_detail_sheet.h"

#include <algorithm>

#include "app/components/rich_content.h"
#include "app/components/theme/theme.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr double kMaxHeightShare = 0.6;
}  // namespace

NoticeDetailSheet::NoticeDetailSheet(const nlohmann::json& notice)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const ColorScheme& scheme = Theme::instance().scheme();
  set_margin_start(20);
  set_margin_end(20);
  set_margin_top(12);
  set_margin_bottom(16);

  handle_.set_size_request(40, 4);
  handle_.set_halign(Gtk::ALIGN_CENTER);
  handle_.set_margin_bottom(16);
  handle_.get_style_context()->add_class("oc-sheet-handle");
  pack_start(handle_, Gtk::PACK_SHRINK);

  const std::string title(trimmed(textOf(notice, "title")));
  const std::string content(trimmed(textOf(notice, "content")));
  title_.set_text(title);
  title_.set_xalign(0);
  title_.set_line_wrap(true);
  setTextStyle(title_, 17, Pango::WEIGHT_BOLD, strongText(scheme));
  divider_.set_size_request(-1, 1);
  divider_.get_style_context()->add_class("oc-divider");
  divider_.set_margin_top(12);
  divider_.set_margin_bottom(12);
  // Title and divider go in together, so a notice without a title does not start with a line.
  if (!title.empty()) {
    pack_start(title_, Gtk::PACK_SHRINK);
    pack_start(divider_, Gtk::PACK_SHRINK);
  }

  if (!content.empty()) {
    // The managed body is owned by the scroller it is added to, so no field keeps it.
    auto* body = Gtk::manage(new RichContent(content));
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.add(*body);
    // Created only for non-empty content; showsContent() relies on this pointer being null
    // otherwise.
    shadow_ = std::make_unique<ScrollShadow>(scroller_, scheme.sheet());
    pack_start(*shadow_, Gtk::PACK_EXPAND_WIDGET);
  }
  viewHeight_ = std::make_unique<ViewHeight>(*this, [this](int height) { fit(height); });
  show_all();
  // fit() reads this visibility to decide whether the title takes up height.
  title_.set_visible(!title.empty());
}

NoticeDetailSheet::~NoticeDetailSheet() = default;

void NoticeDetailSheet::fit(int viewHeight) {
  // Everything above the content: handle, title and divider.
  int above = 4 + 16 + 12 + 16;
  if (title_.get_visible()) {
    int minimum = 0, natural = 0;
    title_.get_preferred_height(minimum, natural);
    // The 25 is the divider with its margins, 12 + 1 + 12.
    above += natural + 25;
  }
  // For a height of 800 and a title 23 high, above is 48 + 23 + 25 = 96 and the content gets 480 -
  // 96 = 384. The floor of 80 keeps it readable in a low window.
  scroller_.set_max_content_height(std::max(80, static_cast<int>(viewHeight * kMaxHeightShare) - above));
}

}  // namespace app
