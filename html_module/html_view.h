#pragma once
// HTML from the panel (a plan's description, a notice) drawn in place: laid
// out by litehtml at the width the view is given, so its height follows the
// width; text through Pango, boxes through Cairo. A click on a link is
// reported to the owner, which decides whether to open it. Images are not
// shown.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "html_module/html_container.h"

namespace app {

class HtmlView : public Gtk::DrawingArea {
 public:
  using LinkClicked = std::function<void(const std::string& url)>;

  // `html`: a fragment or a whole document, valid UTF-8. `baseCss`: the
  // app's style for it, applied over the browser defaults and the document's
  // own styles.
  HtmlView(std::string html, std::string baseCss, HtmlContainer::Language language,
           LinkClicked linkClicked);
  ~HtmlView() override;

  // A new base style (the theme changed); lays the document out again.
  void setBaseCss(const std::string& baseCss);
  // The document's height when laid out `width` wide.
  int heightForWidth(int width) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;

 private:
  struct Document;
  // litehtml's answer to the pointer at a point of the view (in view and
  // client coordinates alike); true when parts need drawing again.
  using PointerHandler = bool (litehtml::document::*)(int, int, int, int, litehtml::position::vector&);
  void pointerAt(PointerHandler handler, double x, double y);

  void rebuild();
  void showCursor(const std::string& cssCursor);

  std::string html_;
  std::string baseCss_;
  HtmlContainer::Language language_;
  LinkClicked linkClicked_;
  std::unique_ptr<Document> document_;
};

}  // namespace app
