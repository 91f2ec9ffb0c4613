// The plans tab against the demo panel: the plans it lists, the switch
// between recurring plans and traffic packs, the cards' prices, the buy
// button, and what the page shows while loading, when the panel fails and
// when it sells nothing.
#include "app/screens/dash/purchase/purchase_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/components/plan_card.h"
#include "app/components/shell/sheet_layer.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_view.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::PlanCard;
using app::PurchasePage;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using Texts = std::vector<std::string>;

// Both lists are in display order, and the cases compare them as whole vectors, so a missing,
// extra or moved card fails the check.
const Texts kRecurringPlans = {"基础套餐", "高级套餐", "旗舰套餐"};
const Texts kTrafficPacks = {"流量包 200GB", "新用户体验"};

class PurchasePageTest : public ScreenHarness {
 protected:
  // The sign-in needs the panel and the API client that the base set-up prepares. A skip or a
  // fatal failure there only returns from that function, so without this check the sign-in would
  // go on against a half-built fixture.
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
  }

  // The page alone on a screen of the app's size; it loads on first show.
  void openPage() {
    auto screen = std::make_unique<app::Screen>();
    page = Gtk::make_managed<PurchasePage>(services().panel());
    screen->pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    screen->show_all();
    showPage(std::move(screen));
  }
  void waitForLoad() {
    ASSERT_TRUE(pumpUntil([&] { return !page->loading(); })) << "the plans never loaded";
    pumpFor(50ms);
  }
  std::vector<PlanCard*> cards() {
    std::vector<PlanCard*> found;
    for (Gtk::Widget* w : testing_support::findWidgets(*page, [](Gtk::Widget& w) {
           return dynamic_cast<PlanCard*>(&w) && w.get_mapped();
         })) {
      found.push_back(static_cast<PlanCard*>(w));
    }
    return found;
  }
  Texts cardNames() {
    Texts names;
    for (PlanCard* card : cards()) names.push_back(card->plan().name);
    return names;
  }
  PlanCard& cardNamed(const std::string& name) {
    for (PlanCard* card : cards()) {
      if (card->plan().name == name) return *card;
    }
    throw std::runtime_error("no card for " + name);
  }
  bool shows(const std::string& text) {
    const Texts texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void answerPlans(json data) { panel.options().cannedAnswers["user/plan/fetch"] = {{"data", data}}; }
  int planLoads() {
    return static_cast<int>(std::count_if(panel.received().begin(), panel.received().end(),
                                          [](const auto& r) { return r.path == "user/plan/fetch"; }));
  }
  void keepOnlyTrafficPacks() {
    auto& plans = panel.state().plans;
    std::erase_if(plans, [](const demo_panel::Plan& plan) {
      return plan.prices.count("month_price") || plan.prices.count("quarter_price") ||
             plan.prices.count("year_price");
    });
  }

  PurchasePage* page = nullptr;
};

TEST_F(PurchasePageTest, ListsTheRecurringPlansFirstUnderBothSwitchSegments) {
  openPage();
  waitForLoad();
  EXPECT_EQ(planLoads(), 1);
  EXPECT_FALSE(page->error().has_value());
  // plans() holds both kinds, three recurring plans and two packs, while the cards show just the
  // chosen kind.
  EXPECT_EQ(page->plans().size(), 5u) << "the hidden plan is not sold";
  EXPECT_TRUE(shows(tr("purchase.title")));
  EXPECT_TRUE(shows(tr("purchase.subtitle")));
  ASSERT_NE(page->kindSwitch(), nullptr);
  EXPECT_TRUE(showsNamed(tr("purchase.recurring")));
  EXPECT_TRUE(showsNamed(tr("purchase.traffic_pack")));
  EXPECT_EQ(cardNames(), kRecurringPlans);
}

TEST_F(PurchasePageTest, TheSwitchFiltersAndItsHighlightSlides) {
  openPage();
  waitForLoad();
  clickNamed(tr("purchase.traffic_pack"));
  EXPECT_EQ(page->filterIndex(), PurchasePage::kTrafficPacks);
  EXPECT_EQ(cardNames(), kTrafficPacks);
  // The highlight moves with the manual clock, which the click leaves alone. So 110 ms lands
  // inside the slide however slow the machine is, and 200 ms more, 310 in all, is past its end.
  advance(110ms);
  const double halfway = page->kindSwitch()->highlightPosition();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 1);
  advance(200ms);
  EXPECT_DOUBLE_EQ(page->kindSwitch()->highlightPosition(), 1);

  clickNamed(tr("purchase.recurring"));
  EXPECT_EQ(cardNames(), kRecurringPlans);
  EXPECT_EQ(planLoads(), 1) << "filtering reloads nothing";
}

TEST_F(PurchasePageTest, CardsOfferTheCheapestPeriodOrShowFree) {
  openPage();
  waitForLoad();
  EXPECT_EQ(cardNamed("基础套餐").footerText(), tr("purchase.from_price", "¥15"));
  EXPECT_EQ(cardNamed("旗舰套餐").footerText(), tr("purchase.from_price", "¥999"));
  EXPECT_TRUE(shows("1000 GB"));
  clickNamed(tr("purchase.traffic_pack"));
  // A pack's footer is the bare price, without the "from" wording of the recurring plans.
  EXPECT_EQ(cardNamed("流量包 200GB").footerText(), "¥25");
  PlanCard& trial = cardNamed("新用户体验");
  EXPECT_EQ(trial.footerText(), tr("purchase.free"));
  // A free plan has no buy button, so code that dereferences buyButton() must pick a plan with a
  // price.
  EXPECT_EQ(trial.buyButton(), nullptr);
}

TEST_F(PurchasePageTest, BuyOpensTheSheetOnTheCheapestPeriod) {
  openPage();
  waitForLoad();
  click(*cardNamed("高级套餐").buyButton());
  app::BuySheet* sheet = nullptr;
  // The sheet opens over the page, not inside it, so the search starts at the shell's view.
  ASSERT_TRUE(pumpUntil([&] {
    const auto found = testing_support::findWidgets(
        shell().view(), [](Gtk::Widget& w) { return dynamic_cast<app::BuySheet*>(&w) != nullptr; });
    sheet = found.empty() ? nullptr : static_cast<app::BuySheet*>(found.front());
    return sheet != nullptr;
  })) << "no buy sheet opened";
  EXPECT_EQ(sheet->state().plan.id, 2);
  EXPECT_EQ(sheet->state()._periodKey, "month_price");
  // Amounts are in fen, a hundredth of a yuan: 3000 is ¥30.
  EXPECT_EQ(sheet->state()._periodFen, 3000);
  EXPECT_FALSE(sheet->state().showResetPrice);
  shell().sheets().dismissTop();
}

TEST_F(PurchasePageTest, OnlyTrafficPacksShowNoSwitchAndEveryPlan) {
  keepOnlyTrafficPacks();
  openPage();
  waitForLoad();
  EXPECT_EQ(page->kindSwitch(), nullptr);
  EXPECT_FALSE(showsNamed(tr("purchase.recurring")));
  // The packs show although nobody chose them: with a single kind on sale the filter, which starts
  // on recurring plans, is not applied.
  EXPECT_EQ(cardNames(), kTrafficPacks);
}

TEST_F(PurchasePageTest, TheFilterIsKeptWhileTheSwitchIsHidden) {
  openPage();
  waitForLoad();
  clickNamed(tr("purchase.traffic_pack"));
  keepOnlyTrafficPacks();
  page->list().refresh();
  // Waits for the new list itself: the count drops from five to two when the second answer has
  // been read.
  ASSERT_TRUE(pumpUntil([&] { return page->plans().size() == 2; }));
  pumpFor(50ms);
  EXPECT_EQ(page->kindSwitch(), nullptr);
  EXPECT_EQ(page->filterIndex(), PurchasePage::kTrafficPacks);
}

TEST_F(PurchasePageTest, APanelFailureShowsItsMessageAndAPullRetries) {
  panel.options().faults["user/plan/fetch"] = demo_panel::Fault{.status = 500, .message = "维护中，请稍后"};
  openPage();
  waitForLoad();
  // The panel's own message is shown as it came, unlike the translated text for an answer that
  // cannot be read.
  EXPECT_EQ(page->error(), "维护中，请稍后");
  EXPECT_TRUE(shows("维护中，请稍后"));
  EXPECT_TRUE(shows(tr("purchase.pull_retry")));
  EXPECT_FALSE(shows(tr("purchase.title"))) << "the error view replaces the list";
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(toastCount(), 0u);

  panel.options().faults.clear();
  page->list().refresh();
  // Both conditions are needed: an error cleared at the start of the reload would otherwise end
  // the wait before the plans are there.
  ASSERT_TRUE(pumpUntil([&] { return !page->error() && !page->loading(); }));
  pumpFor(50ms);
  EXPECT_EQ(cardNames(), kRecurringPlans);
  EXPECT_FALSE(shows(tr("purchase.pull_retry")));
}

TEST_F(PurchasePageTest, AFailedReloadHidesTheOldListUntilAReloadSucceeds) {
  openPage();
  waitForLoad();
  panel.options().faults["user/plan/fetch"] = demo_panel::Fault{.status = 500, .message = "busy"};
  page->list().refresh();
  ASSERT_TRUE(pumpUntil([&] { return page->error().has_value(); }));
  pumpFor(50ms);
  // The failed reload leaves plans() as it was; the error view merely takes the place of the
  // cards.
  EXPECT_EQ(page->plans().size(), 5u) << "the old list stays";
  EXPECT_TRUE(cards().empty());
  EXPECT_TRUE(shows("busy"));
}

struct AnswerCase {
  // Becomes part of the test's name, so googletest wants it unique and made of letters, digits or
  // underscores.
  std::string name;
  json data;
  std::vector<std::string> names;  // the cards shown
  std::string shownKey;            // a translated text the page shows
  // Tells a panel that sells nothing from an answer the page could not use.
  bool failed;
};

class PlanAnswerTest : public PurchasePageTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PlanAnswerTest, ReadsTheListLeniently) {
  answerPlans(GetParam().data);
  openPage();
  waitForLoad();
  EXPECT_EQ(page->error().has_value(), GetParam().failed);
  EXPECT_EQ(cardNames(), GetParam().names);
  EXPECT_TRUE(shows(tr(GetParam().shownKey)));
}

// Null data reads as an empty list, but an object where the list belongs is an error. In the mixed
// array 1 and "x" are dropped and the one object still gets its card.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanAnswerTest,
    ::testing::Values(
        AnswerCase{"emptyList", json::array(), {}, "purchase.no_plans", false},
        AnswerCase{"nullData", nullptr, {}, "purchase.no_plans", false},
        AnswerCase{"nonObjectsSkipped",
                   json::array({1, "x", {{"id", 9}, {"name", "X"}, {"month_price", 100}}}),
                   {"X"},
                   "purchase.title",
                   false},
        AnswerCase{"dataNotAList", {{"id", 9}}, {}, "purchase.fetch_failed", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PurchasePageTest, WhileTheFirstLoadRunsOnlyASpinnerShows) {
  // The delay keeps the answer back until openPage() has returned, so the checks below see the
  // page still loading.
  panel.options().faults["user/plan/fetch"] = demo_panel::Fault{.delay = 400ms};
  openPage();
  EXPECT_TRUE(page->loading());
  // The spinner is recognised by what is absent: no label is mapped yet.
  EXPECT_TRUE(shownTexts().empty());
  waitForLoad();
  EXPECT_FALSE(shownTexts().empty());
}

}  // namespace
}  // namespace screen_test
