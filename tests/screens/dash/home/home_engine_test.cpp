// The home tab against the demo panel and the stand-in core: the core comes
// up by itself after sign-in, the selector fills in with latencies, a node
// choice reaches the core, refreshes reload only on a real change, the saved
// node is restored or given up, and the enhanced-mode switch takes one
// press at a time.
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
#include "app/services/singbox/singbox_state.h"
#include "tests/screens/dash/home/home_tab_fixture.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_tree.h"

namespace {

using namespace std::chrono_literals;
using app::HomePageState;
using app::Preferences;
using app::SingboxService;
using testing_support::runToEnd;

const std::string kAuto = "自动选择（推荐）";
const std::string kJapan = "🇯🇵 日本 02";

class HomeTabTest : public home_test::HomeTabFixture {
 protected:
  // Open until the selector has answered and the first latencies are in.
  bool runUntilSelectorReady() {
    return runUntil([&] {
      return state()._coreRunning && !state()._groupMembers.empty() && !state()._latencyLoading;
    });
  }

  void finishOnLoop(app::Task<void> task) {
    ASSERT_TRUE(runUntil([&] { return task.done(); }));
    testing_support::resultOf(task);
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

  static std::size_t logLinesWith(const std::string& text) {
    std::size_t count = 0;
    for (const auto& entry : app::LogBuffer::instance().entries()) {
      if (entry.message.find(text) != std::string::npos) ++count;
    }
    return count;
  }

  static std::optional<std::string> coreSelection() {
    return runToEnd(app::SingboxClashApi::fetchGroupNow(std::string(app::kSelectorTag)));
  }
};

TEST_F(HomeTabTest, SignInStartsTheCoreAndAPickedNodeReachesIt) {
  open();
  EXPECT_FALSE(nodeCard().tappable()) << "the card waits for the core";
  ASSERT_TRUE(runUntilSelectorReady());
  EXPECT_TRUE(SingboxService::isRunning());

  // The selector's members as the core lists them: the automatic group first.
  const auto& members = state()._groupMembers;
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front(), kAuto);
  EXPECT_NE(std::find(members.begin(), members.end(), kJapan), members.end());
  EXPECT_TRUE(std::any_of(state()._latencies.begin(), state()._latencies.end(),
                          [](const auto& entry) { return entry.second.has_value(); }))
      << "the delay tests answer through the panel's /generate_204";
  EXPECT_EQ(state()._selectedNode, kAuto);
  EXPECT_TRUE(nodeCard().tappable());
  EXPECT_EQ(nodeCard().mainLine(), "🇭🇰 香港 01") << "the automatic group's current member";
  EXPECT_EQ(nodeCard().upperLine(), kAuto);
  EXPECT_TRUE(app::SignalBars::levelFor(static_cast<int>(*state()._latencies.at("🇭🇰 香港 01"))) > 0);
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
  EXPECT_EQ(state()._selectedNode, kJapan);
  EXPECT_EQ(Preferences::instance().getString("selected_node"), kJapan);
  EXPECT_EQ(nodeCard().mainLine(), kJapan);
}

TEST_F(HomeTabTest, RefreshReloadsTheCoreOnlyWhenTheServersChanged) {
  open();
  ASSERT_TRUE(runUntilSelectorReady());
  const auto key = state()._appliedNodesKey;
  ASSERT_TRUE(key.has_value());

  // The same servers in another order: same key, nothing sent to the core.
  std::reverse(panel.state().nodes.begin(), panel.state().nodes.end());
  finishOnLoop(state()._fetchSubscribe());
  EXPECT_EQ(state()._appliedNodesKey, key);
  EXPECT_EQ(logLinesWith("SIGHUP sent"), 0u);

  // One port changed: the running core is hot-reloaded with the new list.
  panel.state().nodes.front().port += 100;
  finishOnLoop(state()._fetchSubscribe());
  EXPECT_NE(state()._appliedNodesKey, key);
  EXPECT_EQ(logLinesWith("SIGHUP sent"), 1u);
  EXPECT_TRUE(SingboxService::isRunning());
}

struct SavedNodeCase {
  const char* name;
  std::string saved;
  bool delayTestsAnswer;
  std::string expectedSelection;
  bool preferenceKept;
};

void PrintTo(const SavedNodeCase& row, std::ostream* out) {
  *out << row.name;
}

class SavedNodeTest : public HomeTabTest, public ::testing::WithParamInterface<SavedNodeCase> {};

TEST_P(SavedNodeTest, IsRestoredOnlyWhileItAnswers) {
  const SavedNodeCase& row = GetParam();
  Preferences::instance().setString("selected_node", row.saved);
  if (!row.delayTestsAnswer) panel.options().faults["generate_204"] = {.neverAnswers = true};
  open();
  EXPECT_EQ(state()._selectedNode, row.saved) << "shown from the preference at once";
  ASSERT_TRUE(runUntil([&] { return !state()._groupMembers.empty(); }));
  EXPECT_EQ(state()._selectedNode, row.expectedSelection);
  EXPECT_EQ(coreSelection(), row.expectedSelection);
  EXPECT_EQ(Preferences::instance().getString("selected_node").has_value(), row.preferenceKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedNodeTest,
    ::testing::Values(SavedNodeCase{"answering", kJapan, true, kJapan, true},
                      SavedNodeCase{"silent", kJapan, false, kAuto, false},
                      // No longer in the subscription: left alone, and kept.
                      SavedNodeCase{"gone", "🇫🇷 法国 09", true, kAuto, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeTabTest, ASecondPressOnEnhancedModeWhileTheFirstRunsIsIgnored) {
  // The authorisation prompt takes a moment, as a person would.
  const std::string bin = std::string(g_get_tmp_dir()) + "/home-tab-bin-" + std::to_string(getpid());
  g_mkdir_with_parents(bin.c_str(), 0700);
  std::ofstream(bin + "/pkexec") << "#!/bin/sh\nsleep 0.5\nexit 0\n";
  g_chmod((bin + "/pkexec").c_str(), 0755);
  const std::string path = g_getenv("PATH");
  g_setenv("PATH", (bin + ":" + path).c_str(), TRUE);

  open();
  ASSERT_TRUE(runUntilSelectorReady());
  auto tiles = testing_support::findWidgets(*topScreen(), [](Gtk::Widget& w) {
    return dynamic_cast<app::ModeTile*>(&w) != nullptr;
  });
  ASSERT_EQ(tiles.size(), 2u);
  auto& tile = dynamic_cast<app::ModeTile*>(tiles[1])->pressable();
  click(tile);
  EXPECT_TRUE(SingboxService::tunEnabled()) << "the switch shows the new state at once";
  EXPECT_TRUE(state()._tunSwitching);
  click(tile);
  EXPECT_TRUE(SingboxService::tunEnabled()) << "the second press changed nothing";
  ASSERT_TRUE(runUntil([&] { return !state()._tunSwitching; }));
  g_setenv("PATH", path.c_str(), TRUE);

  EXPECT_TRUE(SingboxService::tunEnabled());
  EXPECT_TRUE(SingboxService::isRunning());
  EXPECT_EQ(logLinesWith("connectWithNodes: "), 2u) << "one start at sign-in, one for the switch";
  EXPECT_EQ(toastCount(), 0u);
}

}  // namespace
