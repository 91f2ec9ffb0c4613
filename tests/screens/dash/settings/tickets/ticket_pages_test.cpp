// The ticket list, the create sheet and a ticket's conversation against the
// demo panel: the states per panel kind, what is sent, and the polling on
// the manual clock.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "app/platform/localization.h"
#include "app/screens/dash/settings/tickets/ticket_card.h"
#include "app/screens/dash/settings/tickets/ticket_create_sheet.h"
#include "app/screens/dash/settings/tickets/ticket_detail_page.h"
#include "app/screens/dash/settings/tickets/ticket_page.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"
#include "tools/demo_panel/seed_data.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::TicketState;
using app::tr;
using nlohmann::json;
using testing_support::findWidgets;
using testing_support::pumpFor;
using testing_support::pumpUntil;

constexpr char kOutage[] = "无法连接香港节点";  // answered by staff
constexpr char kInvoice[] = "发票申请";         // closed
constexpr char kTraffic[] = "流量统计疑问";     // waiting for staff

class TicketPagesTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    signInDemoAccount();
  }

  void openList(app::TicketSettings settings = {.allowCreate = true, .backendType = "XiaoV2Board"}) {
    showPage(std::make_unique<app::TicketPage>(services(), settings));
    list = top<app::TicketPage>();
    ASSERT_TRUE(pumpUntil([&] { return !list->loading(); })) << "the list never loaded";
    settle();
  }

  app::TicketCard* cardFor(const std::string& subject) {
    for (Gtk::Widget* w : findWidgets(*topScreen(), [](Gtk::Widget& w) {
           return dynamic_cast<app::TicketCard*>(&w) != nullptr && w.get_mapped();
         })) {
      auto* card = static_cast<app::TicketCard*>(w);
      const auto labels = findWidgets(*card, [&](Gtk::Widget& l) {
        return dynamic_cast<Gtk::Label*>(&l) && static_cast<Gtk::Label&>(l).get_text() == subject;
      });
      if (!labels.empty()) return card;
    }
    return nullptr;
  }

  std::int64_t idOf(const std::string& subject) {
    for (const auto& ticket : panel.demoAccount().tickets) {
      if (ticket.subject == subject) return ticket.id;
    }
    throw std::runtime_error("no ticket " + subject);
  }
  demo_panel::Ticket& panelTicket(const std::string& subject) {
    for (auto& ticket : panel.demoAccount().tickets) {
      if (ticket.subject == subject) return ticket;
    }
    throw std::runtime_error("no ticket " + subject);
  }

  // Opens a ticket's conversation from its card and waits for it to load.
  app::TicketDetailPage* openConversation(const std::string& subject) {
    app::TicketCard* card = cardFor(subject);
    EXPECT_NE(card, nullptr) << subject;
    if (!card) return nullptr;
    click(*card);
    EXPECT_TRUE(pumpUntil([&] {
      auto* page = top<app::TicketDetailPage>();
      return page && !page->loading();
    })) << "the conversation never loaded";
    settle();
    return top<app::TicketDetailPage>();
  }

  std::size_t requestsTo(const std::string& path, std::optional<std::int64_t> id = std::nullopt) {
    return std::count_if(panel.received().begin(), panel.received().end(), [&](const auto& r) {
      if (r.path != path) return false;
      const auto query = r.query.find("id");
      return id ? query != r.query.end() && query->second == std::to_string(*id)
                : query == r.query.end();
    });
  }
  json lastBody(const std::string& path) {
    for (auto r = panel.received().rbegin(); r != panel.received().rend(); ++r) {
      if (r->path == path) return json::parse(r->body);
    }
    return nullptr;
  }
  bool showsText(const std::string& text) {
    const auto texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  app::TicketCreateSheet* sheet() {
    const auto found = findWidgets(shell().view(), [](Gtk::Widget& w) {
      return dynamic_cast<app::TicketCreateSheet*>(&w) != nullptr && w.get_mapped();
    });
    return found.empty() ? nullptr : static_cast<app::TicketCreateSheet*>(found.front());
  }
  Gtk::Widget& inSheet(const Glib::ustring& name) {
    const auto found = findWidgets(*sheet(), [&](Gtk::Widget& w) {
      auto accessible = w.get_accessible();
      return w.get_mapped() && !dynamic_cast<Gtk::Label*>(&w) && accessible &&
             accessible->get_name() == name;
    });
    if (found.size() != 1) throw std::runtime_error("no single " + name + " on the sheet");
    return *found.front();
  }
  void openCreateSheet() {
    clickNamed(tr("ticket.create"));
    ASSERT_TRUE(pumpUntil([&] { return sheet() != nullptr; }));
    advance(500ms);
  }
  void fillSheet(const std::string& subject, const std::string& message) {
    dynamic_cast<Gtk::Entry&>(inSheet(tr("ticket.subject"))).set_text(subject);
    dynamic_cast<Gtk::TextView&>(inSheet(tr("ticket.content"))).get_buffer()->set_text(message);
  }

  app::TicketPage* list = nullptr;
};

struct DialectCase {
  const char* name;
  demo_panel::PanelKind panelKind;
  const char* backendType;
  TicketState answered, waiting;
};

class TicketDialectTest : public TicketPagesTest,
                          public ::testing::WithParamInterface<DialectCase> {};

TEST_P(TicketDialectTest, LabelsEachTicketAsItsPanelKindMeansIt) {
  const DialectCase& c = GetParam();
  panel.options().kind = c.panelKind;
  openList({.allowCreate = true, .backendType = c.backendType});
  const std::vector<std::pair<const char*, TicketState>> expected = {
      {kOutage, c.answered}, {kInvoice, TicketState::Closed}, {kTraffic, c.waiting}};
  for (const auto& [subject, state] : expected) {
    app::TicketCard* card = cardFor(subject);
    ASSERT_NE(card, nullptr) << subject;
    EXPECT_EQ(card->state(), state) << subject;
    EXPECT_FALSE(findWidgets(*card, [&](Gtk::Widget& w) {
                   auto* label = dynamic_cast<Gtk::Label*>(&w);
                   return label && label->get_text() == tr(app::ticketStateKey(state));
                 }).empty())
        << subject;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TicketDialectTest,
    ::testing::Values(DialectCase{"v2board", demo_panel::PanelKind::V2Board, "V2Board",
                                  TicketState::Replied, TicketState::Open},
                      DialectCase{"xboard", demo_panel::PanelKind::XBoard, "XBoard",
                                  TicketState::Replied, TicketState::Open},
                      // Read with the other kind's rule, the same answer says the opposite.
                      DialectCase{"xboardReadAsV2board", demo_panel::PanelKind::XBoard, "V2Board",
                                  TicketState::Open, TicketState::Replied}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TicketPagesTest, TheCreateActionOnlyWhenTheBuildAllowsIt) {
  openList({.allowCreate = false, .backendType = "XBoard"});
  EXPECT_FALSE(showsNamed(tr("ticket.create")));
  EXPECT_TRUE(showsText(tr("ticket.title")));
  openList({.allowCreate = true, .backendType = "XBoard"});
  EXPECT_TRUE(showsNamed(tr("ticket.create")));
}

TEST_F(TicketPagesTest, ALoadFailureShowsInPlaceAndRetries) {
  panel.options().faults["user/ticket/fetch"] = {.status = 500, .message = "服务器繁忙"};
  openList();
  EXPECT_EQ(list->error(), "服务器繁忙");
  EXPECT_TRUE(showsText("服务器繁忙"));
  EXPECT_EQ(cardFor(kOutage), nullptr);

  panel.options().faults.clear();
  clickNamed(tr("common.retry"));
  ASSERT_TRUE(pumpUntil([&] { return !list->loading() && cardFor(kOutage) != nullptr; }));
  EXPECT_EQ(list->error(), std::nullopt);
}

TEST_F(TicketPagesTest, AnAccountWithoutTicketsSaysSo) {
  panel.demoAccount().tickets.clear();
  openList();
  EXPECT_TRUE(showsText(tr("ticket.no_tickets")));
}

struct RefusedCase {
  const char* name;
  const char* subject;
  const char* message;
};

class CreateRefusedTest : public TicketPagesTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CreateRefusedTest, AsksForBothAndSendsNothing) {
  openList();
  openCreateSheet();
  fillSheet(GetParam().subject, GetParam().message);
  click(inSheet(tr("ticket.create")));
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("auth.fill_all_fields")); }));
  pumpFor(100ms);
  EXPECT_EQ(requestsTo("user/ticket/save"), 0u);
  ASSERT_NE(sheet(), nullptr) << "the sheet stays open";
  EXPECT_FALSE(sheet()->submitting());
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateRefusedTest,
                         ::testing::Values(RefusedCase{"blankSubject", "  \u3000 ", "Hello"},
                                           RefusedCase{"blankMessage", "Subject", " \n\t "},
                                           RefusedCase{"nothing", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TicketPagesTest, CreatingSendsTheTrimmedTextsAndReloadsTheList) {
  openList();
  openCreateSheet();
  fillSheet("  Slow nodes ", "\n  Everything is slow tonight.  \n");
  click(inSheet(tr("ticket.create")));
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/ticket/save") == 1; }));
  pumpFor(100ms);
  advance(500ms);  // the sheet slides away on the clock
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("ticket.submit")); }));
  EXPECT_EQ(lastBody("user/ticket/save"),
            (json{{"subject", "Slow nodes"}, {"level", 0}, {"message", "Everything is slow tonight."}}));
  EXPECT_TRUE(pumpUntil([&] { return sheet() == nullptr; })) << "the sheet closed";
  ASSERT_TRUE(pumpUntil([&] { return !list->loading() && cardFor("Slow nodes") != nullptr; }));
  EXPECT_EQ(cardFor("Slow nodes")->state(), TicketState::Open);
}

TEST_F(TicketPagesTest, AFailedCreateKeepsTheSheetAndTheTexts) {
  panel.options().faults["user/ticket/save"] = {.status = 422, .message = "工单数量已达上限"};
  openList();
  openCreateSheet();
  fillSheet("Subject", "Body");
  click(inSheet(tr("ticket.create")));
  ASSERT_TRUE(pumpUntil([&] { return toastShows("工单数量已达上限"); }));
  ASSERT_TRUE(pumpUntil([&] { return !sheet()->submitting(); }));
  EXPECT_EQ(dynamic_cast<Gtk::Entry&>(inSheet(tr("ticket.subject"))).get_text(), "Subject");
  EXPECT_TRUE(inSheet(tr("ticket.create")).get_sensitive());
}

TEST_F(TicketPagesTest, TheConversationShowsBothSidesAndPicksUpTheStaffsAnswer) {
  openList();
  app::TicketDetailPage* page = openConversation(kTraffic);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(showsText(kTraffic)) << "the subject is the title";
  EXPECT_TRUE(showsText("本月流量消耗比平时快很多，能否帮忙查看？"));
  EXPECT_TRUE(showsNamed(tr("ticket.reply")));
  EXPECT_TRUE(showsNamed(tr("common.close")));
  EXPECT_TRUE(page->polling());
  const std::int64_t id = idOf(kTraffic);
  const std::size_t fetched = requestsTo("user/ticket/fetch", id);

  // A poll with the same number of messages changes nothing, even when the
  // panel changed the ticket's state meanwhile.
  panelTicket(kTraffic).closed = true;
  advance(5s);
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/ticket/fetch", id) == fetched + 1; }));
  pumpFor(100ms);
  EXPECT_FALSE(page->ticket()->closed());
  EXPECT_TRUE(showsNamed(tr("ticket.reply")));
  panelTicket(kTraffic).closed = false;

  panel.staffReply(demo_panel::kDemoAccountId, static_cast<int>(id), "我们正在排查，请稍候。");
  advance(4s);
  EXPECT_FALSE(showsText("我们正在排查，请稍候。")) << "not before the next tick";
  advance(1s);
  ASSERT_TRUE(pumpUntil([&] { return showsText("我们正在排查，请稍候。"); }));
  EXPECT_EQ(page->ticket()->messages.size(), 2u);
  EXPECT_FALSE(page->ticket()->messages.back().isMe);
}

TEST_F(TicketPagesTest, APollFailureIsIgnoredAndTheNextTickTriesAgain) {
  openList();
  app::TicketDetailPage* page = openConversation(kTraffic);
  ASSERT_NE(page, nullptr);
  const std::int64_t id = idOf(kTraffic);
  panel.options().faults["user/ticket/fetch"] = {.status = 500, .message = "boom"};
  advance(5s);
  ASSERT_TRUE(pumpUntil([&] { return panel.received().back().path == "user/ticket/fetch"; }));
  pumpFor(100ms);
  EXPECT_EQ(toastCount(), 0u);
  EXPECT_TRUE(page->polling());
  panel.options().faults.clear();
  panel.staffReply(demo_panel::kDemoAccountId, static_cast<int>(id), "Back online");
  advance(5s);
  EXPECT_TRUE(pumpUntil([&] { return showsText("Back online"); }));
}

TEST_F(TicketPagesTest, AClosedTicketHasNoReplyBarNoCloseActionAndNoPolling) {
  openList();
  app::TicketDetailPage* page = openConversation(kInvoice);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(showsNamed(tr("ticket.reply")));
  EXPECT_FALSE(showsNamed(tr("common.close")));
  EXPECT_TRUE(showsText(tr("ticket.status_closed")));
  EXPECT_FALSE(page->polling());
  const std::size_t fetched = requestsTo("user/ticket/fetch", idOf(kInvoice));
  for (int i = 0; i < 3; ++i) advance(5s);
  EXPECT_EQ(requestsTo("user/ticket/fetch", idOf(kInvoice)), fetched);
}

TEST_F(TicketPagesTest, TwoQuickSendsSendOneReply) {
  openList();
  app::TicketDetailPage* page = openConversation(kOutage);
  ASSERT_NE(page, nullptr);
  panel.options().faults["user/ticket/reply"] = {.delay = 300ms};
  Gtk::Entry& field = entryNamed(tr("ticket.reply"));
  field.set_text("  Still down here  ");
  field.grab_focus();
  press(GDK_KEY_Return);
  press(GDK_KEY_Return);
  EXPECT_TRUE(page->sending());
  ASSERT_TRUE(pumpUntil([&] { return !page->sending(); }));
  EXPECT_EQ(requestsTo("user/ticket/reply"), 1u);
  EXPECT_EQ(lastBody("user/ticket/reply"),
            (json{{"id", idOf(kOutage)}, {"message", "Still down here"}}));
  EXPECT_EQ(field.get_text(), "");
  EXPECT_TRUE(showsText("Still down here"));
  EXPECT_TRUE(page->polling()) << "restarted after the reload";
}

TEST_F(TicketPagesTest, AFailedReplyKeepsTheText) {
  openList();
  ASSERT_NE(openConversation(kOutage), nullptr);
  panel.options().faults["user/ticket/reply"] = {.status = 400, .message = "工单已关闭"};
  entryNamed(tr("ticket.reply")).set_text("hello");
  clickNamed(tr("ticket.send"));
  EXPECT_TRUE(pumpUntil([&] { return toastShows("工单已关闭"); }));
  EXPECT_EQ(entryNamed(tr("ticket.reply")).get_text(), "hello");
}

TEST_F(TicketPagesTest, ClosingStopsThePollingAndReturnsToTheReloadedList) {
  openList();
  app::TicketDetailPage* page = openConversation(kOutage);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->polling());
  const std::size_t listLoads = requestsTo("user/ticket/fetch");
  clickNamed(tr("common.close"));
  ASSERT_TRUE(pumpUntil([&] { return top<app::TicketPage>() == list; }));
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("ticket.status_closed")); }));
  EXPECT_TRUE(panelTicket(kOutage).closed);
  ASSERT_TRUE(pumpUntil([&] { return requestsTo("user/ticket/fetch") == listLoads + 1; }))
      << "the list loads again";
  settle();
  ASSERT_TRUE(pumpUntil([&] { return !list->loading() && cardFor(kOutage) != nullptr; }));
  EXPECT_EQ(cardFor(kOutage)->state(), TicketState::Closed);
  const std::size_t fetched = requestsTo("user/ticket/fetch", idOf(kOutage));
  for (int i = 0; i < 3; ++i) advance(5s);
  EXPECT_EQ(requestsTo("user/ticket/fetch", idOf(kOutage)), fetched) << "no poll after closing";
}

}  // namespace
}  // namespace screen_test
