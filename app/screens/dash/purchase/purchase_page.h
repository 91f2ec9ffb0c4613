#pragma once
// The dashboard's plans tab: the plans the panel sells, each as a PlanCard,
// with a switch between recurring plans and traffic packs when the panel
// sells both. Pulling the list reloads it; a plan's buy button opens the buy
// sheet. The page lives as long as the dashboard, so the list, the filter
// and the scroll position survive tab switches.
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/models/plan_data.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/purchase/plan_kind_switch.h"

namespace app {

class PanelSession;

class PurchasePage : public Gtk::Box {
 public:
  enum Filter : int { kRecurring = 0, kTrafficPacks = 1 };

  // Loads plans and orders through `panel`, which outlives the page.
  explicit PurchasePage(PanelSession& panel);
  ~PurchasePage() override;

  // Loads the plans ("user/plan/fetch"); true when it succeeded. Runs on
  // first show and on every pull.
  Task<bool> _fetchPlans();

  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::vector<PlanData>& plans() const { return plans_; }
  int filterIndex() const { return filterIndex_; }
  // The switch, while both kinds of plan are on sale; else nullptr.
  PlanKindSwitch* kindSwitch();
  PullToRefreshList& list() { return list_; }

 protected:
  void on_realize() override;

 private:
  void showState();
  void showPlans();
  void onFilter(int index);
  void openBuySheet(const PlanData& plan, const std::string& periodKey, std::int64_t price);
  void retranslate();

  PanelSession& panel_;
  bool loading_ = true;
  std::optional<std::string> error_;
  std::vector<PlanData> plans_;
  int filterIndex_ = kRecurring;
  bool started_ = false;

  Gtk::Stack faces_;
  ActivitySpinner spinner_;
  PullToRefreshList list_;
  Gtk::Box listColumn_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_, subtitle_;
  PlanKindSwitch switch_;
  Gtk::Box cards_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box errorView_{Gtk::ORIENTATION_VERTICAL, 10};
  Icon errorIcon_;
  Gtk::Label errorText_, retryHint_;
  Lifetime lifetime_;
};

}  // namespace app
