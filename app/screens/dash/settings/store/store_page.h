#pragma once
// The frame of the pages of the account's money side (orders, an order,
// invitations): the page's top bar, whose back arrow closes the page, then a spinner while the first load runs, the error with a retry
// button when a load failed, or the page's rows in a pull-to-refresh list.
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/components/shell/screen.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/page_top_bar.h"

namespace app {

class StorePage : public Screen {
 public:
  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  PullToRefreshList& list() { return list_; }

  // Loads again, as the retry button and a pull do.
  void reload() { detach(runLoad()); }

 protected:
  explicit StorePage(const std::string& titleKey);

  // Fetches the page's data and draws it into rows(); throws on failure.
  virtual Task<void> load() = 0;
  // Draws the loaded data into rows() again (the theme changed).
  virtual void redraw() = 0;
  // The column inside the list; the page fills it after each load.
  Gtk::Box& rows() { return rows_; }
  // Closes the page, handing `result` to whoever pushed it.
  void close(std::any result = {});

  void on_realize() override;

 private:
  Task<bool> runLoad();
  void showState();

  bool loading_ = true;
  bool started_ = false;
  std::optional<std::string> error_;
  PageTopBar topBar_;
  Gtk::Stack faces_;
  ActivitySpinner spinner_;
  PullToRefreshList list_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box errorView_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label errorText_;
  AppButton retry_;
};

}  // namespace app
