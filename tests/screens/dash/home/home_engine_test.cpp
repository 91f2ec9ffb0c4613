// The home tab over the engine, against the demo panel and the stand-in
// core: the node card waits for the core, then shows the automatic group and
// its member; a node picked in the sheet reaches the core.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/home/home_page.h"
#include "app/screens/dash/home/mode_tile.h"
#include "app/screens/dash/home/node_selector_card.h"
#include "app/screens/dash/home/node_selector_sheet.h"
#include "app/services/log/log_buffer.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_service.h"
#include "tests/screens/dash/home/home_tab_fixture.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"

namespace {

using namespace std::chrono_literals;
using app::HomePageState;
using app::Preferences;
using testing_support::runToEnd;

const std::string kAuto = "自动选择（推荐）";
const std::string kJapan = "🇯🇵 日本 02";

class HomeTabTest : public home_test::HomeTabFixture {
 protected:
  // Open until the selector has answered and the first latencies are in.
  bool runUntilSelectorReady() {
    return runUntil([&] {
      return engine().coreRunning() && !engine().groupMembers().empty() && !engine().latencyLoading();
    });
  }

  app::NodeSelectorCard& nodeCard() {
    auto found = testing_support::findWidgets(*topScreen(), [](Gtk::Widget& w) {
      return dynamic_cast<app::NodeSelectorCard*>(&w) != nullptr;
    });
    return *dynamic_cast<app::NodeSelectorCard*>(found.at(0));
  }

  // The node picker's row for `tag`, once the sheet shows it.
  Gtk::ListBoxRow* rowOf(const std::string& tag) {
    auto found = testing_support::findWidgets(window(), [&](Gtk::Widget& w) {
      return dynamic_cast<Gtk::ListBoxRow*>(&w) && w.get_mapped() && w.get_accessible()->get_name() == tag;
    });
    return found.empty() ? nullptr : dynamic_cast<Gtk::ListBoxRow*>(found.front());
  }

  std::optional<std::string> coreSelection() {
    return runToEnd(core().clashApi().fetchGroupNow(std::string(app::kSelectorTag)));
  }
};

TEST_F(HomeTabTest, SignInStartsTheCoreAndAPickedNodeReachesIt) {
  open();
  EXPECT_FALSE(nodeCard().tappable()) << "the card waits for the core";
  ASSERT_TRUE(runUntilSelectorReady());
  EXPECT_TRUE(core().isRunning());

  // The selector's members as the core lists them: the automatic group first.
  const auto& members = engine().groupMembers();
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front(), kAuto);
  EXPECT_NE(std::find(members.begin(), members.end(), kJapan), members.end());
  EXPECT_TRUE(std::any_of(engine().latencies().begin(), engine().latencies().end(),
                          [](const auto& entry) { return entry.second.has_value(); }))
      << "the delay tests answer through the panel's /generate_204";
  EXPECT_EQ(engine().selectedNode(), kAuto);
  EXPECT_TRUE(nodeCard().tappable());
  EXPECT_EQ(nodeCard().mainLine(), "🇭🇰 香港 01") << "the automatic group's current member";
  EXPECT_EQ(nodeCard().upperLine(), kAuto);
  EXPECT_TRUE(app::SignalBars::levelFor(static_cast<int>(*engine().latencies().at("🇭🇰 香港 01"))) > 0);
  EXPECT_TRUE(Preferences::instance().getStringList("cached_node_tags").has_value());

  // The user opens the picker and chooses a node.
  click(nodeCard().pressable());
  ASSERT_TRUE(runUntil([&] { return rowOf(kJapan) != nullptr; }));
  runFor(1s);  // the sheet's slide ends
  // Scrolled into view, as the user scrolls to it.
  Gtk::ListBoxRow& row = *rowOf(kJapan);
  auto* list = dynamic_cast<Gtk::ScrolledWindow*>(row.get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  list->get_vadjustment()->clamp_page(row.get_allocation().get_y(),
                                      row.get_allocation().get_y() + row.get_allocated_height());
  runFor(200ms);
  click(row);
  ASSERT_TRUE(runUntil([&] { return coreSelection() == kJapan; }));
  EXPECT_EQ(engine().selectedNode(), kJapan);
  EXPECT_EQ(Preferences::instance().getString("selected_node"), kJapan);
  EXPECT_EQ(nodeCard().mainLine(), kJapan);
}

}  // namespace
