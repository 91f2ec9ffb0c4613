#pragma once
// A list of the user's own entries (routing rules, chain proxies) that the
// running core only takes up when it restarts. Every change is saved at
// once; while the core runs, a banner offers to apply the saved changes,
// and leaving the page applies them first. The page's rows, empty view and
// hint come from the list kind; the key prefix ("routing", "chain") names
// its texts: ".changed_pending", ".apply", ".applied", ".apply_failed".
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/components/kit/icon.h"
#include "app/components/theme/color.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/settings/proxy/proxy_page_frame.h"

namespace app {

class AppServices;

class AppliedListPage : public ProxyPageFrame {
 public:
  // One row of the list.
  struct Row {
    std::string icon;
    std::string title;
    bool monospaceTitle = false;
    std::string badge;
    std::optional<Color> badgeColor;  // the theme's primary when none
    std::string subtitle;
    bool enabled = true;
    // The name of the row's switch for assistive tools.
    std::string switchName;
  };

  bool loading() const { return loading_; }
  bool pendingApply() const { return pending_; }
  bool applying() const { return applying_; }

  // Restarts the core with the saved entries; leaving runs it first.
  Task<void> _apply();

  bool holdsBack() override;

 protected:
  // `prefix` names the texts; `emptyIcon` and the ".empty", ".empty_hint"
  // and ".add_title" texts make the empty view, `hintKey` the line below
  // the list.
  AppliedListPage(AppServices& services, std::string prefix, std::string emptyIcon,
                  std::string hintKey);

  // Shows the rows (the list is loaded); taps open `onOpen(index)`, the
  // switches call `onToggle(index, value)`.
  void showRows(std::vector<Row> rows);
  // Saves through `save` and marks the changes as waiting for the core
  // when it runs. A failed save shows the error toast and leaves the
  // pending state as it was.
  Task<void> _persistAndMark(Task<void> save);

  virtual void onOpen(std::size_t index) = 0;
  virtual void onToggle(std::size_t index, bool value) = 0;
  virtual void onAdd() = 0;

  AppServices& services_;

 private:
  void showBanner();

  std::string prefix_;
  bool loading_ = true;
  bool pending_ = false;
  bool applying_ = false;
  bool leaving_ = false;

  Gtk::Box banner_{Gtk::ORIENTATION_HORIZONTAL, 10};
  Icon bannerIcon_{"info_outline", 20};
  Gtk::Label bannerText_;
  AppButton applyButton_;
  Gtk::Stack faces_;
  ActivitySpinner spinner_{14};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box listColumn_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box emptyView_{Gtk::ORIENTATION_VERTICAL, 10};
  Icon emptyIcon_;
  Gtk::Label emptyTitle_, emptyHint_;
  AppButton emptyAdd_;
  Gtk::Label hint_;
  Gtk::Widget* card_ = nullptr;  // managed: owned by the list while shown
};

}  // namespace app
