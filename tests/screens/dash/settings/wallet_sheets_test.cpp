// The top-up and gift-card sheets against the demo panel: the amount
// field's limits and the preset chips, the deposit order with and without
// a bonus and its payment, and what each panel dialect's gift-card answers
// and refusals tell the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/platform/localization.h"
#include "app/screens/dash/settings/wallet/deposit_sheet.h"
#include "app/screens/dash/settings/wallet/redeem_sheet.h"
#include "tests/screens/recording_launcher.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::GiftCardDialect;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;

template <class T>
T* findIn(Gtk::Widget& root) {
  const auto found = testing_support::findWidgets(
      root, [](Gtk::Widget& w) { return dynamic_cast<T*>(&w) != nullptr; });
  return found.empty() ? nullptr : static_cast<T*>(found.front());
}

class WalletSheetsTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
    showPage(std::make_unique<app::Screen>());
    panel.clearReceived();
  }
  bool sheetShows(Gtk::Widget& sheet, const std::string& text) {
    return !testing_support::findWidgets(sheet, [&](Gtk::Widget& w) {
              auto* label = dynamic_cast<Gtk::Label*>(&w);
              return label && label->get_mapped() && label->get_text() == text;
            }).empty();
  }

  // --- the deposit sheet
  app::DepositSheet& openDeposit() {
    shown_.emplace(
        app::showDepositSheet(*topScreen(), services().panel().client(), [this] { ++doneCalls; }));
    advance(300ms);
    auto* sheet = findIn<app::DepositSheet>(shell().view());
    if (sheet == nullptr) throw std::runtime_error("the deposit sheet never came up");
    return *sheet;
  }
  Gtk::Entry& amountField(app::DepositSheet& sheet) {
    return sheet.amountStep().amountInput().entry();
  }
  // Text typed at the end of the field, as the keyboard inserts it.
  void type(Gtk::Entry& field, const std::string& text) {
    int position = field.get_text_length();
    field.insert_text(text, static_cast<int>(text.size()), position);
    pumpFor(20ms);
  }
  Gtk::Widget& submitButton(app::DepositSheet& sheet) {
    return namedIn(sheet, tr("purchase.submit_order"));
  }
  std::vector<bool> chipsSelected(app::DepositSheet& sheet) {
    std::vector<bool> selected;
    for (Gtk::Widget* w : testing_support::findWidgets(
             sheet, [](Gtk::Widget& w) { return dynamic_cast<app::TextTile*>(&w) != nullptr; })) {
      selected.push_back(static_cast<app::TextTile*>(w)->selected());
    }
    return selected;
  }
  void submitDeposit(app::DepositSheet& sheet) {
    click(submitButton(sheet));
    ASSERT_TRUE(pumpUntil([&] {
      return requestsTo("user/order/getPaymentMethod") == 1 && !sheet.state().submitting;
    }));
    pumpFor(400ms);
  }

  // --- the gift-card sheet
  app::RedeemSheet& openRedeem(GiftCardDialect dialect) {
    shown_.emplace(app::showRedeemSheet(
        *topScreen(), services().panel().client(), [this] { ++doneCalls; }, dialect));
    advance(300ms);
    auto* sheet = findIn<app::RedeemSheet>(shell().view());
    if (sheet == nullptr) throw std::runtime_error("the gift-card sheet never came up");
    return *sheet;
  }
  void redeem(app::RedeemSheet& sheet, const std::string& code) {
    sheet.codeInput().setText(code);
    click(namedIn(sheet, tr("redeem.submit")));
    pumpFor(20ms);
    ASSERT_TRUE(pumpUntil([&] {
      advance(50ms);  // a sheet that closes slides out
      return sheetGone() || !findIn<app::RedeemSheet>(shell().view())->submitting();
    }));
  }
  bool sheetGone() { return shown_ && shown_->done(); }

  LauncherInstalled installed;
  RecordingLauncher& launcher = *installed.launcher;
  std::optional<app::Task<void>> shown_;
  int doneCalls = 0;
};

TEST_F(WalletSheetsTest, TheAmountTakesOneToAThousandWholeYuanInFourDigits) {
  app::DepositSheet& sheet = openDeposit();
  Gtk::Entry& field = amountField(sheet);
  EXPECT_FALSE(submitButton(sheet).is_sensitive()) << "an empty field";
  type(field, "0");
  EXPECT_FALSE(submitButton(sheet).is_sensitive());
  field.set_text("");
  type(field, "1000");
  EXPECT_TRUE(submitButton(sheet).is_sensitive());
  EXPECT_EQ(sheet.state().amountFen(), 100000);
  type(field, "1");
  EXPECT_EQ(field.get_text(), "1000") << "no fifth digit";
  field.set_text("");
  type(field, "1a");
  type(field, "-");
  EXPECT_EQ(field.get_text(), "") << "only digits";
  type(field, "9999");
  EXPECT_FALSE(submitButton(sheet).is_sensitive()) << "above the limit";
}

TEST_F(WalletSheetsTest, AChipFillsTheFieldAndTheHighlightFollowsTheField) {
  app::DepositSheet& sheet = openDeposit();
  EXPECT_EQ(chipsSelected(sheet), std::vector<bool>(6, false));
  click(namedIn(sheet, "¥100"));
  pumpFor(20ms);
  EXPECT_EQ(amountField(sheet).get_text(), "100");
  EXPECT_EQ(amountField(sheet).get_position(), 3);
  EXPECT_EQ(chipsSelected(sheet), (std::vector<bool>{false, false, false, true, false, false}));
  EXPECT_TRUE(sheetShows(sheet, "¥100"));
  amountField(sheet).set_text("99");
  pumpFor(20ms);
  EXPECT_EQ(chipsSelected(sheet), std::vector<bool>(6, false));
}

TEST_F(WalletSheetsTest, ADepositOrderShowsItsBonusAndPays) {
  app::DepositSheet& sheet = openDeposit();
  click(namedIn(sheet, "¥100"));
  submitDeposit(sheet);
  ASSERT_EQ(sheet.state().step, 1);
  EXPECT_EQ(lastBodyTo("user/order/save"),
            (json{{"plan_id", 0}, {"period", "deposit"}, {"deposit_amount", 10000}}));
  EXPECT_GE(requestsTo("user/order/cancel"), 1) << "the seeded unpaid order goes first";
  EXPECT_TRUE(sheetShows(sheet, tr("deposit.bonus_amount")));
  EXPECT_TRUE(sheetShows(sheet, "+ ¥10"));
  EXPECT_TRUE(sheetShows(sheet, tr("deposit.actual_received")));
  EXPECT_TRUE(sheetShows(sheet, "¥110"));

  const std::string tradeNo = *sheet.state().tradeNo;
  click(namedIn(sheet, tr("purchase.pay_now", app::formatPriceCny(sheet.state()._payAmount()))));
  ASSERT_TRUE(pumpUntil([&] {
    advance(50ms);
    return sheetGone();
  }));
  EXPECT_EQ(launcher.opened, std::vector<std::string>{panel.siteAddress() + "/pay/" + tradeNo});
  EXPECT_EQ(doneCalls, 1);
}

TEST_F(WalletSheetsTest, ADepositWithoutBonusShowsNeitherBonusNorCredit) {
  app::DepositSheet& sheet = openDeposit();
  click(namedIn(sheet, "¥50"));
  submitDeposit(sheet);
  ASSERT_EQ(sheet.state().step, 1);
  EXPECT_FALSE(sheetShows(sheet, tr("deposit.bonus_amount")));
  EXPECT_FALSE(sheetShows(sheet, tr("deposit.actual_received")));
  EXPECT_TRUE(sheetShows(sheet, "¥50"));
}

struct RedeemCase {
  const char* name;
  GiftCardDialect dialect;
  std::string code;
  std::optional<json> answer;  // canned `data` instead of the seeded card's
  std::function<std::string()> toast;
  bool succeeds;
};

class RedeemAnswerTest : public WalletSheetsTest,
                         public ::testing::WithParamInterface<RedeemCase> {};

TEST_P(RedeemAnswerTest, TellsWhatTheCardGaveOrWhyItWasRefused) {
  const RedeemCase& c = GetParam();
  const bool xboard = c.dialect == GiftCardDialect::XBoard;
  panel.options().kind =
      xboard ? demo_panel::PanelKind::XBoard : demo_panel::PanelKind::XiaoV2Board;
  const std::string path = xboard ? "user/gift-card/redeem" : "user/redeemgiftcard";
  if (c.answer) panel.options().cannedAnswers[path] = {{"data", *c.answer}};
  app::RedeemSheet& sheet = openRedeem(c.dialect);
  redeem(sheet, "  " + c.code + " ");
  EXPECT_EQ(lastBodyTo(path), (json{{xboard ? "code" : "giftcard", c.code}}));
  EXPECT_TRUE(toastShows(c.toast())) << "expected the toast " << c.toast();
  EXPECT_EQ(sheetGone(), c.succeeds);
  EXPECT_EQ(doneCalls, c.succeeds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, RedeemAnswerTest,
    ::testing::Values(
        RedeemCase{"XiaoBalanceWhole", GiftCardDialect::Xiao, "DEMO-GIFT-BALANCE", std::nullopt,
                   [] { return tr("redeem.success_balance", "5"); }, true},
        RedeemCase{"XiaoBalanceWithFen", GiftCardDialect::Xiao, "ANY",
                   json{{"type", 1}, {"value", 550}},
                   [] { return tr("redeem.success_balance", "5.50"); }, true},
        RedeemCase{"XiaoPlan", GiftCardDialect::Xiao, "DEMO-GIFT-PLAN", std::nullopt,
                   [] { return tr("redeem.success_plan", "90"); }, true},
        RedeemCase{"XiaoExpired", GiftCardDialect::Xiao, "DEMO-GIFT-EXPIRED", std::nullopt,
                   [] { return tr("redeem.error_expired"); }, false},
        RedeemCase{"XBoardTwoParts", GiftCardDialect::XBoard, "ANY",
                   json{{"rewards", {{"balance", 1000}, {"reset_package", 1}}}},
                   [] {
                     return tr("redeem.success_aggregate", tr("redeem.reward_balance", "10") +
                                                               tr("redeem.reward_sep") +
                                                               tr("redeem.reward_reset"));
                   },
                   true},
        RedeemCase{"XBoardPlan", GiftCardDialect::XBoard, "DEMO-GIFT-PLAN", std::nullopt,
                   [] { return tr("redeem.success_plan", "90"); }, true},
        RedeemCase{"XBoardNoRewards", GiftCardDialect::XBoard, "ANY", json{{"rewards", nullptr}},
                   [] { return tr("redeem.success_other", ""); }, true},
        RedeemCase{"XBoardExpired", GiftCardDialect::XBoard, "DEMO-GIFT-EXPIRED", std::nullopt,
                   [] { return tr("redeem.error_expired"); }, false},
        RedeemCase{"XBoardUnknown", GiftCardDialect::XBoard, "NO-SUCH-CARD", std::nullopt,
                   [] { return tr("redeem.error_not_exist"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalletSheetsTest, AnUnlistedRefusalIsShownAsThePanelSentIt) {
  panel.options().faults["user/redeemgiftcard"] = {.status = 400, .message = "礼品卡已被冻结"};
  app::RedeemSheet& sheet = openRedeem(GiftCardDialect::Xiao);
  redeem(sheet, "DEMO-GIFT-BALANCE");
  EXPECT_TRUE(toastShows("礼品卡已被冻结"));
  EXPECT_FALSE(sheetGone());
  EXPECT_TRUE(namedIn(sheet, tr("redeem.submit")).is_sensitive()) << "the user may try again";
}

TEST_F(WalletSheetsTest, AnEmptyCodeIsRefusedBeforeAnyRequest) {
  app::RedeemSheet& sheet = openRedeem(GiftCardDialect::Xiao);
  sheet.codeInput().setText("   ");
  click(namedIn(sheet, tr("redeem.submit")));
  pumpFor(50ms);
  EXPECT_TRUE(toastShows(tr("redeem.error_empty")));
  EXPECT_EQ(requestsTo("user/redeemgiftcard"), 0);
}

}  // namespace
}  // namespace screen_test
