#include "app/models/subscribe_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using app::formatTraffic;
using app::SubscribeData;
using nlohmann::json;

TEST(FormatTraffic, TwoDecimalsInTheLargestUnitBelow1024) {
  // The unit changes exactly at 1024: 1023 stays in bytes, and 1536 / 1024 gives 1.50 KB. TB is
  // the last unit, so 1 << 50 is shown as 1024.00 TB.
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "0.00 B"},           {1023, "1023.00 B"},           {1024, "1.00 KB"},
      {1536, "1.50 KB"},       {5LL << 30, "5.00 GB"},        {1LL << 50, "1024.00 TB"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(formatTraffic(bytes), text) << bytes;
}

TEST(SubscribeData, ReadsLenientlyAndIgnoresWhatItDoesNotKnow) {
  const SubscribeData data = SubscribeData::fromJson(json{{"plan_id", "12"},
                                                          {"expired_at", 1.9e9},
                                                          {"u", "100"},
                                                          {"d", 2.9},
                                                          {"transfer_enable", true},
                                                          {"email", "a@b.c"},
                                                          {"token", 42},
                                                          {"plan", {{"name", "Pro"}}},
                                                          {"reset_day", "1.5"},
                                                          {"alive_ip", 3}});
  EXPECT_EQ(data.planId, 12);
  EXPECT_EQ(data.expiredAt, 1900000000);
  EXPECT_EQ(data.u, 100);
  EXPECT_EQ(data.d, 2);
  EXPECT_EQ(data.transferEnable, 1);
  EXPECT_EQ(data.token, "42");
  EXPECT_EQ(data.plan->value("name", ""), "Pro");
  EXPECT_FALSE(data.resetDay.has_value()) << "\"1.5\" is no whole number";
  EXPECT_TRUE(data.hasPlan());

  // A plan of the wrong type is dropped, and absent counters and texts read as 0 and empty.
  const SubscribeData empty = SubscribeData::fromJson(json{{"plan", "not an object"}});
  EXPECT_FALSE(empty.hasPlan());
  EXPECT_FALSE(empty.plan.has_value());
  EXPECT_EQ(empty.subscribeUrl, "");
  EXPECT_EQ(empty.u, 0);
}

TEST(SubscribeData, UsageIsCappedAndZeroWithoutAQuota) {
  SubscribeData data;
  // With no quota there is nothing to divide by, so the result is 0.
  EXPECT_EQ(data.usagePercent(), 0);
  data.transferEnable = 1000;
  data.u = 300;
  data.d = 400;
  // Upload and download are added: (300 + 400) / 1000 is 0.7, a fraction of 1 despite the name.
  // With d at 5000 the ratio would be 5.3 and is capped at 1.0.
  EXPECT_DOUBLE_EQ(data.usagePercent(), 0.7);
  data.d = 5000;
  EXPECT_EQ(data.usagePercent(), 1.0);
}

TEST(SubscribeData, ExpiryIsNeverWithoutADateAndLocalTimeWithOne) {
  SubscribeData data;
  EXPECT_FALSE(data.isExpired());
  EXPECT_FALSE(data.expiredAtFormatted().has_value());

  data.expiredAt = 1000;
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
  // The comparison is strict: at second 1000 itself the subscription still holds, and at 1001 it
  // has expired.
  EXPECT_FALSE(data.isExpired(at));
  EXPECT_TRUE(data.isExpired(at + std::chrono::seconds(1)));

  // The date is formatted in local time, so the zone is fixed first; tzset makes the C library
  // take up the new TZ.
  g_setenv("TZ", "UTC", TRUE);
  tzset();
  data.expiredAt = 1741338300;  // 2025-03-07 09:05:00 UTC
  EXPECT_EQ(data.expiredAtFormatted(), "2025-03-07 09:05:00");
}

// Panel values far beyond the clock's range: compared in seconds, they
// neither overflow nor turn into a date in the past.
TEST(SubscribeData, AFarAwayOrAbsurdExpiryStaysInTheFuture) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  struct Row {
    std::int64_t expiredAt;
    bool expired;
    std::int64_t secondsLeft;
  };
  const Row rows[] = {
      {9'999'999'999, false, 9'999'999'999 - 1'800'000'000},
      {std::numeric_limits<std::int64_t>::max(), false, std::numeric_limits<std::int64_t>::max() - 1'800'000'000},
      {std::numeric_limits<std::int64_t>::min(), true, std::numeric_limits<std::int64_t>::min()},  // held, not wrapped
  };
  for (const auto& row : rows) {
    SubscribeData data;
    data.expiredAt = row.expiredAt;
    EXPECT_EQ(data.isExpired(now), row.expired) << row.expiredAt;
    EXPECT_EQ(data.secondsLeft(now), row.secondsLeft) << row.expiredAt;
  }
}

}  // namespace
