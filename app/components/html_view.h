#pragma once
// HTML from the panel (a plan's description, a notice) drawn in place: laid
// out by litehtml at the width the view is given, so its height follows the
// width; text through Pango, boxes through Cairo. A click on a web or mail
// link opens it with the desktop's default handler. Images are not shown.
#include <gtkmm.h>

#include <memory>
#include <string>

namespace app {

class HtmlView : public Gtk::DrawingArea {
 public:
  // `html`: a fragment or a whole document. `baseCss`: the app's style for
  // it, applied over the browser defaults and the document's own styles.
  HtmlView(const std::string& html, const std::string& baseCss);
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

  void rebuild();
  void openLink(const std::string& url);
  void showCursor(const std::string& cssCursor);

  std::string html_;
  std::string baseCss_;
  std::unique_ptr<Document> document_;
};

}  // namespace app
