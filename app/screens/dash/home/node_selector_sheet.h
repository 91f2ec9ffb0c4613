#pragma once
// The node picker: every member of the core's selector group in the core's
// order, the chosen one ticked, each with its latency; a speed test measures
// all of them at once. The sheet works on a snapshot taken when it opens and
// hands each measurement on to the home tab while both are shown.
#include <gtkmm.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/scroll_shadow.h"
#include "app/components/kit/signal_bars.h"
#include "app/components/kit/view_height.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/home/home_page_state.h"

namespace app {

class NodeSelectorSheet : public Gtk::Box {
 public:
  NodeSelectorSheet(HomePageState& state, SheetHandle& handle);
  ~NodeSelectorSheet() override;

  // The speed test (the header button); nothing while one runs.
  Task<void> testAll();

  bool testing() const { return testing_; }
  // The header shows the spinner in the speed-test button's place.
  bool spinnerShown() const { return slot_.get_visible_child_name() == "testing"; }
  const HomePageState::LatencyMap& latencies() const { return latencies_; }
  Gtk::ListBox& list() { return list_; }
  Gtk::Widget& speedTestButton() { return speedButton_; }
  // The bars of the row for `tag`, once that row is built.
  SignalBars* barsFor(const std::string& tag);

 private:
  struct Row;

  void buildHeader();
  // Rows go in in slices on idle, so a list of thousands opens at once.
  bool appendRows();
  // Where the chosen node is among the first `reach` members; 0 when not there.
  std::size_t chosenIndexWithin(std::size_t reach) const;
  void refreshRow(Row& row);
  void refreshRows();
  void setTesting(bool testing);
  Task<void> measure(std::string tag);
  bool sheetShown() const { return handle_.open() && lifetime_.alive(); }

  HomePageState& state_;
  SheetHandle& handle_;
  Lifetime lifetime_;
  std::vector<std::string> members_;
  HomePageState::LatencyMap latencies_;
  HomePageState::GroupNowMap groupNows_;
  bool testing_ = false;

  Gtk::Box handleBar_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label title_, count_;
  Gtk::Box countPill_;
  Gtk::Stack slot_;
  Gtk::Button speedButton_;
  Gtk::Box speedFace_{Gtk::ORIENTATION_HORIZONTAL};
  Icon speedIcon_;
  Gtk::Label speedLabel_;
  ActivitySpinner spinner_;
  Gtk::Box divider_;
  Gtk::ScrolledWindow scroller_;
  Gtk::ListBox list_;
  std::unique_ptr<ScrollShadow> shadow_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::unordered_map<std::string, Row*> rowByTag_;
  std::unique_ptr<ViewHeight> viewHeight_;
  sigc::connection filling_;
  sigc::connection stateChanged_;
};

}  // namespace app
