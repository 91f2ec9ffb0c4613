#include "html_module/html_view.h"

#include <algorithm>
#include <optional>

#include "html_module/html_master_stylesheet.h"

namespace app {

namespace {

// The width the natural (unwrapped) width is measured at.
constexpr int kUnboundedWidth = 4096;

litehtml::context& masterContext() {
  static litehtml::context context;
  static const bool loaded = (context.load_master_stylesheet(htmlMasterStylesheet()), true);
  (void)loaded;
  return context;
}

}  // namespace

// The parsed document and its layout. Laying out is what measuring a width
// means here, so the const size queries of GTK change it.
struct HtmlView::Document {
  Document(HtmlView& view, const std::string& html, const std::string& baseCss)
      : container(view, view.language_,
                  {[&view](const std::string& url) {
                     if (view.linkClicked_) view.linkClicked_(url);
                   },
                   [&view](const std::string& cursor) { view.showCursor(cursor); }}) {
    userCss.parse_stylesheet(baseCss.c_str(), nullptr, nullptr, nullptr);
    userCss.sort_selectors();
    document = litehtml::document::createFromUTF8(html.c_str(), &container, &masterContext(), &userCss);
  }

  // Lays out at `width` unless it already is; gives the widest line.
  int layOut(int width, int height) {
    width = std::max(width, 1);
    if (width != width_) {
      container.setClientSize(width, height);
      widest_ = document->render(width);
      width_ = width;
    }
    return widest_;
  }
  int height() const { return document->height(); }
  // The width of its widest line, unwrapped (measured once).
  int naturalWidth() {
    if (!natural_) natural_ = layOut(kUnboundedWidth, 0);
    return *natural_;
  }

  HtmlContainer container;
  litehtml::css userCss;
  litehtml::document::ptr document;

 private:
  int width_ = 0;
  int widest_ = 0;
  std::optional<int> natural_;
};

HtmlView::HtmlView(std::string html, std::string baseCss, HtmlContainer::Language language,
                   LinkClicked linkClicked)
    : html_(std::move(html)),
      baseCss_(std::move(baseCss)),
      language_(std::move(language)),
      linkClicked_(std::move(linkClicked)) {
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
             Gdk::LEAVE_NOTIFY_MASK);
  set_hexpand(true);
  rebuild();
}

HtmlView::~HtmlView() = default;

void HtmlView::setBaseCss(const std::string& baseCss) {
  if (baseCss == baseCss_) return;
  baseCss_ = baseCss;
  rebuild();
}

void HtmlView::rebuild() {
  document_ = std::make_unique<Document>(*this, html_, baseCss_);
  queue_resize();
}

int HtmlView::heightForWidth(int width) const {
  document_->layOut(width, get_allocated_height());
  return document_->height();
}

Gtk::SizeRequestMode HtmlView::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void HtmlView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = std::max(1, document_->naturalWidth());
}

void HtmlView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = heightForWidth(width);
}

void HtmlView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minimumWidth = 0, naturalWidth = 0;
  get_preferred_width_vfunc(minimumWidth, naturalWidth);
  minimum = natural = heightForWidth(naturalWidth);
}

void HtmlView::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void HtmlView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  document_->layOut(allocation.get_width(), allocation.get_height());
}

bool HtmlView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  document_->layOut(get_allocated_width(), get_allocated_height());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cr->get_clip_extents(x1, y1, x2, y2);
  const litehtml::position clip(static_cast<int>(x1), static_cast<int>(y1),
                                static_cast<int>(x2 - x1) + 1, static_cast<int>(y2 - y1) + 1);
  document_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr->cobj()), 0, 0, &clip);
  return true;
}

bool HtmlView::on_motion_notify_event(GdkEventMotion* event) {
  pointerAt(&litehtml::document::on_mouse_over, event->x, event->y);
  return false;
}

bool HtmlView::on_button_press_event(GdkEventButton* event) {
  if (event->button == GDK_BUTTON_PRIMARY) pointerAt(&litehtml::document::on_lbutton_down, event->x, event->y);
  return false;
}

bool HtmlView::on_button_release_event(GdkEventButton* event) {
  if (event->button == GDK_BUTTON_PRIMARY) pointerAt(&litehtml::document::on_lbutton_up, event->x, event->y);
  return false;
}

void HtmlView::pointerAt(PointerHandler handler, double x, double y) {
  litehtml::position::vector changed;
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  if ((document_->document.get()->*handler)(px, py, px, py, changed)) queue_draw();
}

bool HtmlView::on_leave_notify_event(GdkEventCrossing*) {
  litehtml::position::vector changed;
  if (document_->document->on_mouse_leave(changed)) queue_draw();
  return false;
}

void HtmlView::showCursor(const std::string& cssCursor) {
  auto window = get_window();
  if (!window) return;
  if (cssCursor == "pointer") {
    window->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  } else {
    window->set_cursor();
  }
}

}  // namespace app
