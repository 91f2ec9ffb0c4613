#pragma once
// One notice in a bottom sheet: its title over a divider, and its content
// (feature list, HTML, markdown or plain text) scrolling below, at most
// 60 % of the window high.
#include <gtkmm.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/components/kit/scroll_shadow.h"
#include "app/components/kit/view_height.h"

namespace app {

class NoticeDetailSheet : public Gtk::Box {
 public:
  explicit NoticeDetailSheet(const nlohmann::json& notice);
  ~NoticeDetailSheet() override;

  Glib::ustring title() const { return title_.get_text(); }
  bool showsTitle() const { return title_.get_visible(); }
  bool showsContent() const { return shadow_ != nullptr; }

 private:
  void fit(int viewHeight);

  Gtk::Box handle_;
  Gtk::Label title_;
  Gtk::Box divider_;
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<ScrollShadow> shadow_;
  std::unique_ptr<ViewHeight> viewHeight_;
};

}  // namespace app
