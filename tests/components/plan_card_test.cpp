// The plan card: its header, when it shows the description, what its
// footer offers, and what its buy button hands on.
#include "app/components/plan_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/components/rich_content.h"
#include "app/models/billing_period.h"
#include "app/platform/localization.h"
#include "tests/components/kit/kit_harness.h"
#include "tests/support/widget_tree.h"

namespace app {
namespace {

using nlohmann::json;

// One call of the card's buy callback, kept as plain values so that a test can compare them after
// the click.
struct Purchase {
  std::int64_t planId;
  std::string label;
  std::string periodKey;
  std::int64_t price;
};

class PlanCardTest : public kit_test::KitTest {
 protected:
  PlanCard& showCard(const json& plan) {
    // The callback appends to the fixture's list and captures the fixture itself. The card belongs
    // to the column it is packed into, so the returned reference is good for as long as that page
    // exists.
    auto* card = Gtk::make_managed<PlanCard>(
        PlanData::fromJson(plan), [this](const PlanData& chosen, const std::string& label,
                                         const std::string& key, std::int64_t price) {
          purchases.push_back({chosen.id, label, key, price});
        });
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->pack_start(*card, Gtk::PACK_SHRINK);
    show(*column);
    return *card;
  }
  static std::vector<std::string> texts(Gtk::Widget& root) {
    std::vector<std::string> found;
    // Labels that are not mapped are skipped, so a text counts as shown when its label is really
    // on screen and not merely present in the tree.
    for (Gtk::Widget* w : testing_support::findWidgets(root, [](Gtk::Widget& w) {
           return dynamic_cast<Gtk::Label*>(&w) && w.get_mapped();
         })) {
      found.push_back(static_cast<Gtk::Label*>(w)->get_text());
    }
    return found;
  }
  static bool showsRichContent(Gtk::Widget& root) {
    return !testing_support::findWidgets(root, [](Gtk::Widget& w) {
              return dynamic_cast<RichContent*>(&w) != nullptr;
            }).empty();
  }

  std::vector<Purchase> purchases;
};

struct FooterCase {
  std::string name;
  json plan;
  std::string footerKey;  // "": the price alone
  std::string price;
  bool buyable;

  // Three forms: no key gives the bare price, a key without a price gives the translated text
  // alone, and a key with a price fills the price into the text, as with "purchase.from_price" and
  // "¥10".
  std::string footer() const {
    if (footerKey.empty()) return price;
    return price.empty() ? tr(footerKey) : tr(footerKey, price);
  }
};

class PlanCardFooterTest : public PlanCardTest, public ::testing::WithParamInterface<FooterCase> {};

// The text is checked twice, as the card reports it and among the mapped labels, since a correct
// footerText() would not show that the label was built.
TEST_P(PlanCardFooterTest, ShowsThePriceFromThePriceOrFree) {
  PlanCard& card = showCard(GetParam().plan);
  EXPECT_EQ(card.footerText(), GetParam().footer());
  EXPECT_EQ(card.buyButton() != nullptr, GetParam().buyable);
  const auto shown = texts(card);
  EXPECT_NE(std::find(shown.begin(), shown.end(), GetParam().footer()), shown.end());
}

// The *_price fields count hundredths, so 4250 reads ¥42.50, while the entries under "prices" are
// whole yuan and "25" stays ¥25. A reset price does not take part: with 1500, 1000 and a reset of
// 10 the cheapest is 1000, shown as ¥10. A plan with a zero one-time price and a reset price is
// free and has no buy button.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCardFooterTest,
    ::testing::Values(
        FooterCase{"freeOneTimeAndAResetOnly",
                   {{"onetime_price", 0}, {"reset_price", 500}}, "purchase.free", "", false},
        FooterCase{"onePeriodShowsItsPrice", {{"quarter_price", 4250}}, "", "¥42.50", true},
        FooterCase{"severalPeriodsShowTheCheapest",
                   {{"month_price", 1500}, {"year_price", 1000}, {"reset_price", 10}},
                   "purchase.from_price", "¥10", true},
        FooterCase{"yuanPrices", {{"prices", {{"onetime", "25"}}}}, "", "¥25", true}),
    [](const auto& info) { return info.param.name; });

// Both periods cost 1000, so the price cannot decide, and the monthly one must win over the yearly
// one.
TEST_F(PlanCardTest, BuyingATieOpensTheEarlierPeriod) {
  PlanCard& card = showCard({{"id", 4}, {"month_price", 1000}, {"year_price", 1000}});
  ASSERT_EQ(card.footerText(), tr("purchase.from_price", "¥10"));
  click(*card.buyButton());
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases[0].planId, 4);
  EXPECT_EQ(purchases[0].periodKey, "month_price");
  EXPECT_EQ(purchases[0].label, periodLabel("month_price"));
  // The callback gets the amount in the plan's own unit, 1000, and not the ¥10 that the footer
  // shows.
  EXPECT_EQ(purchases[0].price, 1000);
}

TEST_F(PlanCardTest, HeaderShowsNameAndTrafficAndBlankContentIsLeftOut) {
  PlanCard& card = showCard({{"name", "基础套餐"}, {"transfer_enable", 100}, {"content", " \n "},
                             {"month_price", 1500}});
  const auto shown = texts(card);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "基础套餐"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "100 GB"), shown.end());
  // Content made of nothing but spaces and line breaks must not leave a rich content widget in the
  // card. The second card proves that the search does find one when there is text.
  EXPECT_FALSE(showsRichContent(card));

  PlanCard& described = showCard({{"name", "x"}, {"content", "每月 100 GB"}, {"month_price", 1}});
  EXPECT_TRUE(showsRichContent(described));
}

}  // namespace
}  // namespace app
