// The home tab's cards on their own, over an engine that is not started and
// whose state the test sets: the subscription card's faces and actions, the
// tablet cards' expiry, the node card's redraws, the notices carousel and the
// notice sheet.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "app/components/shell/sheet_layer.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/node_selector_card.h"
#include "app/screens/dash/home/node_selector_sheet.h"
#include "app/screens/dash/home/notice_carousel.h"
#include "app/screens/dash/home/notice_detail_sheet.h"
#include "app/screens/dash/home/page_dots.h"
#include "app/screens/dash/home/subscribe_card.h"
#include "app/screens/dash/home/tablet_subscribe_cards.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/connection_controller_peer.h"
#include "tests/support/loop.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/widget_tree.h"

namespace {

using namespace std::chrono_literals;
using app::HomePageState;
using app::SubscribeData;
using nlohmann::json;

// A page holding one card over an engine that is not started: the test sets
// the state the card reads.
class CardPage : public app::Screen {
 public:
  explicit CardPage(app::AppServices& services)
      : state(*this, services, [this] { ++plansOpened; }) {}
  HomePageState state;
  int plansOpened = 0;
};

// The extra half hour keeps the expiry beyond the whole number of hours while the test runs: 5 *
// 24h gives 120.5 h, which is still five full days a few seconds later.
std::int64_t secondsFromNow(std::chrono::hours hours) {
  const auto at = std::chrono::system_clock::now() + hours + 30min;
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Leaves expiredAt and the usage untouched, so a test that says nothing about them gets a plan
// without an expiry and with nothing used of its 10,000,000,000 bytes.
SubscribeData withPlan(json plan) {
  SubscribeData data;
  data.planId = 1;
  data.plan = std::move(plan);
  data.transferEnable = 10'000'000'000;
  return data;
}

class HomeCardsTest : public screen_test::ScreenHarness {
 protected:
  // Looks the page up on each call, so a CardPage must already be on top, through show() or
  // showPage().
  CardPage& page() { return *top<CardPage>(); }

  template <class Card>
  Card& show() {
    auto screen = std::make_unique<CardPage>(services());
    auto* card = Gtk::manage(new Card(screen->state, 1.0));
    screen->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    screen->show_all();
    showPage(std::move(screen));
    return *card;
  }

  void set(const std::function<void(app::ConnectionControllerTestPeer&)>& change) {
    app::ConnectionControllerTestPeer engine(services().connection());
    change(engine);
    engine.announce();
    testing_support::pumpFor(30ms);
  }
  void showNotices(std::vector<json> notices) {
    page().state.setNotices(std::move(notices));
    testing_support::pumpFor(30ms);
  }
};

TEST_F(HomeCardsTest, SubscribeCardShowsOneFacePerState) {
  auto& card = show<app::SubscribeCard>();
  EXPECT_EQ(card.face(), "loading");
  set([](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    s.error() = "面板维护中";
  });
  EXPECT_EQ(card.face(), "error");
  set([](app::ConnectionControllerTestPeer& s) {
    s.error().reset();
    s.subscription() = SubscribeData{};
  });
  EXPECT_EQ(card.face(), "no_plan");
  clickNamed(app::tr("home.buy_now"));
  EXPECT_EQ(page().plansOpened, 1);
  set([](app::ConnectionControllerTestPeer& s) { s.subscription() = withPlan({{"name", "高级套餐"}}); });
  EXPECT_EQ(card.face(), "plan");
  EXPECT_FALSE(card.resetShown());
  EXPECT_FALSE(card.renewShown());
}

TEST_F(HomeCardsTest, ResetAndRenewAppearWhenTheyApply) {
  struct Row {
    const char* name;
    std::int64_t used;  // of 10 GB
    json plan;
    std::optional<std::chrono::hours> expiresIn;
    bool reset, renew;
  };
  const Row rows[] = {
      {"nearly used, reset sold", 9'500'000'000, {{"reset_price", 500}}, std::nullopt, true, false},
      {"nearly used, no reset", 9'500'000'000, {{"reset_price", 0}}, std::nullopt, false, false},
      {"ends in 23 h, renewable", 0, {{"renew", 1}, {"month_price", 3000}}, 23h, false, true},
      {"ends in 30 h", 0, {{"renew", 1}, {"month_price", 3000}}, 30h, false, false},
      {"ends in 23 h, not renewable", 0, {{"renew", 0}}, 23h, false, false},
      {"both", 9'600'000'000, {{"renew", 1}, {"reset_price", 500}}, 5h, true, true},
  };
  auto& card = show<app::SubscribeCard>();
  for (const auto& row : rows) {
    set([&](app::ConnectionControllerTestPeer& s) {
      s.loading() = false;
      SubscribeData data = withPlan(row.plan);
      data.d = row.used;
      if (row.expiresIn) data.expiredAt = secondsFromNow(*row.expiresIn - 1h);
      s.subscription() = data;
    });
    EXPECT_EQ(card.resetShown(), row.reset) << row.name;
    EXPECT_EQ(card.renewShown(), row.renew) << row.name;
  }
}

TEST_F(HomeCardsTest, RenewOpensTheBuySheet) {
  auto& card = show<app::SubscribeCard>();
  set([](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    SubscribeData data = withPlan({{"renew", 1}, {"month_price", 3000}, {"onetime_price", 2000}});
    data.expiredAt = secondsFromNow(2h);
    s.subscription() = data;
  });
  ASSERT_TRUE(card.renewShown());
  click(card.renewAction());
  EXPECT_TRUE(testing_support::pumpUntil([&] { return shell().sheets().showing(); }));
}

TEST_F(HomeCardsTest, AlreadyPurchasedIgnoresASecondTapWhileItRuns) {
  show<app::SubscribeCard>();
  panel.options().faults["user/getSubscribe"] = {.neverAnswers = true};
  set([](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    s.subscription() = SubscribeData{};
  });
  const auto requests = [&] {
    std::size_t n = 0;
    for (const auto& r : panel.received()) n += r.path == "user/getSubscribe";
    return n;
  };
  clickNamed(app::tr("home.already_purchased"));
  ASSERT_TRUE(testing_support::pumpUntil([&] { return requests() == 1; }));
  EXPECT_TRUE(page().state.refreshing());
  clickNamed(app::tr("home.already_purchased"));
  testing_support::pumpFor(100ms);
  EXPECT_EQ(requests(), 1u);
  // The held request times out, ending the reload before the test does.
  ASSERT_TRUE(testing_support::pumpUntil([&] {
    advance(5s);
    return !page().state.refreshing();
  }));
}

TEST_F(HomeCardsTest, ALatencyAnswerRedrawsOnlyTheNodeCardThatShowsThatNode) {
  // A large subscription's speed test: a thousand answers, one at a time.
  auto& card = show<app::NodeSelectorCard>();
  std::vector<std::string> tags;
  for (int i = 0; i < 1000; ++i) tags.push_back("节点 " + std::to_string(i));
  set([&](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    s.subscription() = withPlan({{"name", "Pro"}});
    s.coreRunning() = true;
    s.groupMembers() = tags;
    s.selectedNode() = tags[500];
  });
  app::ConnectionControllerTestPeer engine(services().connection());
  const int before = card.redraws();
  for (const auto& tag : tags) engine.record({{tag, 120}});
  testing_support::pumpFor(30ms);
  EXPECT_EQ(card.redraws() - before, 1) << "only the answer for the node it shows";
  EXPECT_EQ(card.signalBars().latency(), 120);

  // The same figure again changes nothing anyone sees.
  engine.record({{tags[500], 120}});
  EXPECT_EQ(card.redraws() - before, 1);
  engine.record({{tags[500], 80}});
  EXPECT_EQ(card.redraws() - before, 2);
}

TEST_F(HomeCardsTest, TabletExpiryCountsDaysAndWarnsInTheLastWeek) {
  auto& cards = show<app::TabletSubscribeCards>();
  set([](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    SubscribeData data = withPlan({{"name", "Pro"}});
    data.expiredAt = secondsFromNow(5 * 24h);
    s.subscription() = data;
  });
  EXPECT_TRUE(cards.daysShown());
  EXPECT_EQ(cards.daysText(), "5");
  set([](app::ConnectionControllerTestPeer& s) { s.subscription()->expiredAt.reset(); });
  EXPECT_FALSE(cards.daysShown()) << "a traffic pack has no day count";
  EXPECT_EQ(cards.expiryLine(), app::tr("home.unlimited"));
}

struct NodeKeysCase {
  const char* name;
  guint key;  // pressed once the sheet has opened
  std::string chosen;
};
void PrintTo(const NodeKeysCase& c, std::ostream* os) {
  *os << c.name;
}

class NodeSheetKeysTest : public HomeCardsTest,
                          public ::testing::WithParamInterface<NodeKeysCase> {};

TEST_P(NodeSheetKeysTest, OpensOnTheChosenRowAndTheArrowsAndEnterChooseAnother) {
  auto& card = show<app::NodeSelectorCard>();
  set([](app::ConnectionControllerTestPeer& s) {
    s.loading() = false;
    s.subscription() = withPlan({{"name", "Pro"}});
    s.coreRunning() = true;
    s.groupMembers() = {"甲", "乙", "丙"};
    s.selectedNode() = "乙";
  });
  const auto targets = testing_support::findWidgets(
      card, [](Gtk::Widget& w) { return dynamic_cast<app::Pressable*>(&w) != nullptr; });
  ASSERT_EQ(targets.size(), 1u);
  Gtk::Widget& target = *targets.front();
  target.grab_focus();

  press(GDK_KEY_Return);
  advance(300ms);
  ASSERT_TRUE(shell().sheets().showing());
  auto* row = dynamic_cast<Gtk::ListBoxRow*>(window().get_focus());
  ASSERT_NE(row, nullptr) << "a row of the sheet has the focus";
  EXPECT_EQ(row->get_accessible()->get_name(), "乙") << "the chosen one";

  press(GetParam().key);
  if (GetParam().key != GDK_KEY_Escape) press(GDK_KEY_Return);
  advance(300ms);
  EXPECT_FALSE(shell().sheets().showing());
  EXPECT_EQ(services().connection().selectedNode(), GetParam().chosen);
  EXPECT_EQ(window().get_focus(), &target) << "back on the node card";
}

INSTANTIATE_TEST_SUITE_P(Keys, NodeSheetKeysTest,
                         ::testing::Values(NodeKeysCase{"DownThenEnter", GDK_KEY_Down, "丙"},
                                           NodeKeysCase{"UpThenEnter", GDK_KEY_Up, "甲"},
                                           NodeKeysCase{"EscapeKeepsTheChoice", GDK_KEY_Escape,
                                                        "乙"}),
                         [](const auto& info) { return std::string(info.param.name); });

json notice(const std::string& title, const std::string& content) {
  return {{"title", title}, {"content", content}, {"show", 1}};
}

TEST_F(HomeCardsTest, CarouselDotsFollowTheNoticesAndATapOnADotTurnsToIt) {
  auto& carousel = show<app::NoticeCarousel>();
  showNotices({notice("一", "a")});
  EXPECT_EQ(carousel.dots(), nullptr) << "one notice: no dots";

  showNotices({notice("一", "a"), notice("二", "b"), notice("三", "c")});
  ASSERT_NE(carousel.dots(), nullptr);
  click(carousel.dots()->dot(2));
  advance(150ms);
  EXPECT_GT(carousel.position(), 0);
  EXPECT_LT(carousel.position(), 2);
  advance(300ms);
  EXPECT_DOUBLE_EQ(carousel.position(), 2);
  EXPECT_EQ(page().state.noticeIndex(), 2);
  EXPECT_DOUBLE_EQ(carousel.dots()->dotWidth(2), 16);
  EXPECT_DOUBLE_EQ(carousel.dots()->dotWidth(0), 5);

  // A screen reader hears which notice of how many, the current one checked.
  const auto checked = [&](int dot) {
    AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(carousel.dots()->dot(dot).gobj()));
    const bool is = atk_state_set_contains_state(states, ATK_STATE_CHECKED);
    g_object_unref(states);
    return is;
  };
  EXPECT_EQ(carousel.dots()->dot(1).get_accessible()->get_name(), app::tr("home.notice_page", 2, 3));
  EXPECT_EQ(carousel.dots()->dot(1).get_accessible()->get_role(), Atk::ROLE_RADIO_BUTTON);
  EXPECT_TRUE(checked(2));
  EXPECT_FALSE(checked(0));
}

TEST_F(HomeCardsTest, TheMouseOverTheCarouselPausesItUntilThreeSecondsAfterLeaving) {
  auto& carousel = show<app::NoticeCarousel>();
  showNotices({notice("一", "a"), notice("二", "b")});
  int x = 0, y = 0;
  carousel.strip().translate_coordinates(window(), 10, 10, x, y);
  testing_support::movePointerTo(window(), x, y);
  EXPECT_TRUE(page().state.noticePaused());
  testing_support::movePointerTo(window(), 200, 600);
  EXPECT_TRUE(page().state.noticePaused());
  advance(2900ms);
  EXPECT_TRUE(page().state.noticePaused());
  advance(200ms);
  EXPECT_FALSE(page().state.noticePaused());
}

TEST_F(HomeCardsTest, TheKeyboardOnTheCarouselHoldsItAndTheArrowsTurnIt) {
  auto& carousel = show<app::NoticeCarousel>();
  showNotices({notice("一", "a"), notice("二", "b"), notice("三", "c")});
  window().unset_focus();
  press(GDK_KEY_Tab);
  Gtk::Widget* first = window().get_focus();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->get_accessible()->get_name(), "一") << "Tab enters on the notice shown";
  EXPECT_TRUE(page().state.noticePaused()) << "no turning away under the focus";

  press(GDK_KEY_Right);
  advance(350ms);
  EXPECT_DOUBLE_EQ(carousel.position(), 1);
  EXPECT_EQ(page().state.noticeIndex(), 1);
  EXPECT_EQ(window().get_focus()->get_accessible()->get_name(), "二");

  press(GDK_KEY_Tab);
  Gtk::Widget* after = window().get_focus();
  EXPECT_TRUE(after == nullptr || after->get_accessible()->get_name() != "三")
      << "the next Tab leaves the carousel instead of going to a hidden notice";
  advance(3100ms);
  EXPECT_FALSE(page().state.noticePaused()) << "turning again 3 seconds after the focus left";
}

TEST_F(HomeCardsTest, NoticeSheetLeavesOutAnEmptyTitleOrContent) {
  showPage(std::make_unique<CardPage>(services()));
  app::NoticeDetailSheet onlyContent(notice("", "正文"));
  EXPECT_FALSE(onlyContent.showsTitle());
  EXPECT_TRUE(onlyContent.showsContent());
  app::NoticeDetailSheet onlyTitle(notice("标题", "  "));
  EXPECT_TRUE(onlyTitle.showsTitle());
  EXPECT_FALSE(onlyTitle.showsContent());

  detach(page().state._showNoticeDetail(notice("维护通知", "<p>今晚维护</p>")));
  EXPECT_TRUE(testing_support::pumpUntil([&] { return shell().sheets().showing(); }));
}

}  // namespace
