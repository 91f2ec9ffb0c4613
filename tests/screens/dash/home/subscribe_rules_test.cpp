// The subscription cards' decisions: usage colours, the reset and renew
// actions, the period a renewal offers.
#include "app/screens/dash/home/subscribe_rules.h"

#include <gtest/gtest.h>

#include "app/components/theme/status_colors.h"

namespace {

using namespace std::chrono_literals;
using app::PlanData;
using app::SubscribeData;

TEST(SubscribeRules, UsageColourChangesAboveSeventyAndNinetyPercent) {
  const auto scheme = app::ColorScheme::fromSeed(app::Color::fromArgb(0xFF7154FE), app::Brightness::Light);
  // Each limit belongs to the lower colour: 0.7 is still primary and 0.9 still fair, and the
  // colour changes only above them.
  const std::pair<double, app::Color> rows[] = {
      {0.0, scheme.primary}, {0.7, scheme.primary}, {0.71, app::kStatusFair},
      {0.9, app::kStatusFair}, {0.91, scheme.error}, {1.0, scheme.error}};
  for (const auto& [percent, colour] : rows) EXPECT_EQ(app::usageColor(percent, scheme), colour) << percent;
  EXPECT_EQ(app::percentText(0.955), "96%");
}

TEST(SubscribeRules, ResetNeedsNinetyFivePercentAndAResetPrice) {
  SubscribeData data;
  data.transferEnable = 10'000;
  // 9,500 of 10,000 is exactly 95 percent, the lowest usage that allows a reset, so the first two
  // refusals are due to the price alone.
  data.u = 9'500;
  PlanData plan;
  EXPECT_FALSE(app::resetApplies(data, plan)) << "no reset price";
  // A price of zero counts like a missing one.
  plan.resetPrice = 0;
  EXPECT_FALSE(app::resetApplies(data, plan));
  plan.resetPrice = 500;
  EXPECT_TRUE(app::resetApplies(data, plan));
  // 94.99 percent is refused, so the share is not rounded up to 95 before it is compared.
  data.u = 9'499;
  EXPECT_FALSE(app::resetApplies(data, plan));
}

TEST(SubscribeRules, RenewOffersItselfInTheLastTwentyThreeHours) {
  // A fixed time is passed in, so the results do not depend on when the test runs.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  // The offset may be in hours or minutes, or negative for a plan already expired; the result is
  // stored as whole seconds since the epoch.
  const auto inHours = [&](auto hours) {
    SubscribeData data;
    data.expiredAt = std::chrono::duration_cast<std::chrono::seconds>((now + hours).time_since_epoch()).count();
    return data;
  };
  PlanData plan;
  plan.renew = 1;
  EXPECT_FALSE(app::renewApplies(inHours(30h), plan, now));
  // Exactly 24 hours is still too early, while one minute less is enough.
  EXPECT_FALSE(app::renewApplies(inHours(24h), plan, now));
  EXPECT_TRUE(app::renewApplies(inHours(23h + 59min), plan, now));
  EXPECT_FALSE(app::renewApplies(inHours(-1h), plan, now)) << "expired";
  EXPECT_FALSE(app::renewApplies(SubscribeData{}, plan, now)) << "never expires";
  plan.renew = 0;
  EXPECT_FALSE(app::renewApplies(inHours(2h), plan, now));
}

TEST(SubscribeRules, RenewalTakesTheCheapestPositivePriceEarliestFirst) {
  PlanData plan;
  plan.monthPrice = 3000;
  plan.quarterPrice = 8000;
  plan.onetimePrice = 2000;
  // At 100 this is the lowest price of all, so the choice would fall on it if resets were counted.
  plan.resetPrice = 100;  // not a renewal period
  auto choice = plan.cheapestOffer();
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->periodKey, "onetime_price");
  EXPECT_EQ(choice->price, 2000);

  // Monthly and one-time now both cost 3000, and quarterly is dearer.
  plan.onetimePrice = 3000;
  EXPECT_EQ(plan.cheapestOffer()->periodKey, "month_price") << "a tie: the earlier key";
  // A price of zero is no offer, so a plan with nothing else has none.
  EXPECT_FALSE((PlanData{.monthPrice = 0}.cheapestOffer()).has_value());
}

TEST(SubscribeRules, DaysLeftAreWholeDaysTruncated) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  SubscribeData data;
  data.expiredAt = 1'800'000'000 + 5 * 86400 + 3600;
  EXPECT_EQ(app::daysLeft(data, now), 5);
  EXPECT_FALSE(app::daysLeft(SubscribeData{}, now).has_value());
  // The year 2286: days ahead, nothing to renew yet.
  data.expiredAt = 9'999'999'999;
  EXPECT_EQ(app::daysLeft(data, now), (9'999'999'999 - 1'800'000'000) / 86400);
  EXPECT_FALSE(app::renewApplies(data, PlanData{.renew = 1}, now));
}

}  // namespace
