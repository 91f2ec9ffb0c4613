#pragma once
// The user's daily traffic records from the panel, one card per day:
// the date, the billing multiplier, upload and download. Pulling reloads.
#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/pull_to_refresh_list.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/settings/logs/traffic_record.h"
#include "app/screens/dash/settings/sub_page_frame.h"
#include "app/services/http/http_client.h"

namespace app {

class TrafficLogPage : public SubPageFrame {
 public:
  explicit TrafficLogPage(HttpClient panel);
  ~TrafficLogPage() override;

  // GET "user/stat/getTrafficLog"; true when it answered.
  Task<bool> _load();

  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::vector<TrafficRecord>& records() const { return records_; }

 private:
  void showState();
  Gtk::Widget* recordCard(const TrafficRecord& record);

  HttpClient panel_;
  std::vector<TrafficRecord> records_;
  bool loading_ = true;
  std::optional<std::string> error_;
  Gtk::Stack faces_;
  ActivitySpinner spinner_;
  PullToRefreshList list_;
  Lifetime lifetime_;
};

}  // namespace app
