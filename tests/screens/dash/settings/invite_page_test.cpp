// The invitation page against the demo panel: the figures as the panel's
// positional statistics give them, the codes, the records, generating a
// code, and the transfer and withdrawal sheets with their rules.
#include "app/screens/dash/settings/invite/invite_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/models/order_record.h"
#include "app/platform/localization.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::CommissionSheet;
using app::InvitePage;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class InvitePageTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
  }

  InvitePage& openPage() {
    showPage(std::make_unique<InvitePage>(services()));
    InvitePage& page = *top<InvitePage>();
    waitLoaded(page);
    return page;
  }
  void waitLoaded(InvitePage& page) {
    ASSERT_TRUE(pumpUntil([&] { return !page.loading(); })) << "the page never loaded";
    pumpFor(50ms);
  }
  bool shows(const std::string& text) {
    const auto texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  CommissionSheet* sheet() {
    const auto found = testing_support::findWidgets(shell().view(), [](Gtk::Widget& w) {
      return dynamic_cast<CommissionSheet*>(&w) != nullptr && w.get_mapped();
    });
    return found.empty() ? nullptr : static_cast<CommissionSheet*>(found.front());
  }
  CommissionSheet& openSheet(const std::string& buttonKey) {
    clickNamed(tr(buttonKey));
    advance(300ms);
    if (sheet() == nullptr) throw std::runtime_error("no sheet came up");
    return *sheet();
  }
  // Confirms the sheet and waits until the panel answered (or nothing was
  // sent) and a closing sheet has slid out.
  void confirm(CommissionSheet& open, const std::string& buttonKey) {
    click(namedIn(open, tr(buttonKey)));
    ASSERT_TRUE(pumpUntil([&] {
      advance(50ms);
      return sheet() == nullptr || !sheet()->submitting();
    }));
    pumpFor(50ms);
  }
};

TEST_F(InvitePageTest, ShowsTheBalanceFiguresCodesAndRecords) {
  const demo_panel::Account& account = panel.demoAccount();
  InvitePage& page = openPage();
  EXPECT_TRUE(shows("¥128.00"));
  EXPECT_TRUE(shows("7"));
  EXPECT_TRUE(shows("20%"));
  EXPECT_TRUE(shows("DEMO8K2P"));
  EXPECT_TRUE(shows("DEMOQ7XR"));
  EXPECT_TRUE(shows(tr("invite.commission_detail")));
  ASSERT_EQ(page.data().records.size(), account.commissions.size());
  EXPECT_TRUE(shows("+¥6.00"));
  EXPECT_TRUE(shows(app::formatOrderTime(account.commissions.front().createdAt)));
}

struct FigureCase {
  const char* name;
  json stat;
  json codes;
  std::vector<std::string> shown;
  std::vector<std::string> notShown;
  bool noCodeHint;  // "invite.no_code_hint" instead of code rows
};

class InviteFigureTest : public InvitePageTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(InviteFigureTest, ReadsThePositionalStatisticsAndSkipsEmptyCodes) {
  const FigureCase& c = GetParam();
  panel.options().cannedAnswers["user/invite/fetch"] = {
      {"data", {{"stat", c.stat}, {"codes", c.codes}}}};
  openPage();
  for (const std::string& text : c.shown) EXPECT_TRUE(shows(text)) << text;
  for (const std::string& text : c.notShown) EXPECT_FALSE(shows(text)) << text;
  EXPECT_EQ(shows(tr("invite.no_code_hint")), c.noCodeHint);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, InviteFigureTest,
    ::testing::Values(
        FigureCase{"ThreeEntries",
                   json{3, 1000, 200},
                   json::array(),
                   {"3", "¥10.00", "¥2.00", "0%", "¥0.00"},
                   {},
                   true},
        FigureCase{
            "BalanceAsText", json{0, 0, 0, 15, "1500"}, json::array(), {"¥15.00", "15%"}, {}, true},
        FigureCase{"NothingAtAll", json::array(), json::array(), {"0", "0%", "¥0.00"}, {}, true},
        FigureCase{"AbsurdValues",
                   json{"many", "lots", true, 10, 1e30},
                   json::array(),
                   {"many", "10%", "¥0.00"},
                   {},
                   true},
        FigureCase{"NullCodeSkipped",
                   json{1, 0, 0, 10, 0},
                   json::array({json{{"code", nullptr}}, "PLAIN1", "null", ""}),
                   {"PLAIN1"},
                   {"null"},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvitePageTest, ATransferAboveTheBalanceIsRefusedBeforeAnyRequest) {
  panel.options().cannedAnswers["user/invite/fetch"] = {
      {"data", {{"stat", {0, 0, 0, 10, 499}}, {"codes", json::array()}}}};
  openPage();
  CommissionSheet& open = openSheet("invite.transfer");
  panel.clearReceived();
  for (const char* typed : {"5", "0", "abc", "1.5"}) {
    open.field().setText(typed);
    confirm(open, "common.confirm");
    EXPECT_TRUE(toastShows(tr("invite.transfer_amount"))) << typed;
  }
  EXPECT_EQ(requestsTo("user/transfer"), 0);
  EXPECT_NE(sheet(), nullptr);
}

TEST_F(InvitePageTest, ATransferMovesWholeYuanAndReloads) {
  InvitePage& page = openPage();
  CommissionSheet& open = openSheet("invite.transfer");
  panel.clearReceived();
  open.field().setText(" 100 ");
  confirm(open, "common.confirm");
  EXPECT_EQ(lastBodyTo("user/transfer"), (json{{"transfer_amount", 10000}}));
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_TRUE(toastShows(tr("invite.transfer_success")));
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/invite/fetch") == 1 && !page.loading(); }));
  pumpFor(50ms);
  EXPECT_EQ(page.data().commissionBalance(), 2800);
  EXPECT_TRUE(shows("¥28.00"));
}

TEST_F(InvitePageTest, AClosedWithdrawalOnlyTellsSo) {
  panel.options().cannedAnswers["user/comm/config"] = {
      {"data", {{"withdraw_close", 1}, {"withdraw_methods", {"支付宝", "USDT"}}}}};
  openPage();
  clickNamed(tr("invite.withdraw"));
  advance(300ms);
  EXPECT_TRUE(toastShows(tr("invite.withdraw")));
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(InvitePageTest, AWithdrawalNeedsAMethodAndAnAccount) {
  openPage();
  CommissionSheet& open = openSheet("invite.withdraw");
  panel.clearReceived();
  open.field().setText("me@example.com");
  confirm(open, "invite.confirm_withdraw");
  EXPECT_TRUE(toastShows(tr("invite.withdraw_amount"))) << "no method chosen";
  EXPECT_EQ(requestsTo("user/ticket/withdraw"), 0);

  click(namedIn(open, "USDT"));
  pumpFor(20ms);
  EXPECT_EQ(open.selectedMethod(), "USDT");
  confirm(open, "invite.confirm_withdraw");
  EXPECT_EQ(lastBodyTo("user/ticket/withdraw"),
            (json{{"withdraw_account", "me@example.com"}, {"withdraw_method", "USDT"}}));
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_TRUE(toastShows(tr("invite.withdraw_success")));
}

TEST_F(InvitePageTest, GeneratingACodeAddsItToTheList) {
  InvitePage& page = openPage();
  const std::size_t before = page.data().codes.size();
  panel.clearReceived();
  clickNamed(tr("invite.generate"));
  ASSERT_TRUE(pumpUntil([&] { return !page.generating(); }));
  pumpFor(50ms);
  EXPECT_EQ(requestsTo("user/invite/save"), 1);
  EXPECT_EQ(page.data().codes.size(), before + 1);
  EXPECT_TRUE(shows(page.data().codes.back()));
  EXPECT_TRUE(toastShows(tr("invite.invite_code")));
}

}  // namespace
}  // namespace screen_test
