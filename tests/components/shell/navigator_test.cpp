#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "app/components/kit/pull_to_refresh_list.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/screen.h"
#include "app/components/shell/sheet_layer.h"
#include "tests/components/shell/shell_harness.h"
#include "tests/support/loop.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;
using testing_support::pumpUntil;

// A page that writes what happens to it into a shared journal.
class JournalPage : public app::Screen {
 public:
  // The page keeps a reference to the journal, not a copy, so the journal has to outlive the page.
  JournalPage(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {
    add(*Gtk::make_managed<Gtk::Label>(name_));
    show_all();
  }
  ~JournalPage() override { journal_.push_back(name_ + " destroyed"); }
  void onShown() override { journal_.push_back(name_ + " shown"); }
  void onHidden() override { journal_.push_back(name_ + " hidden"); }

 private:
  std::string name_;
  // TearDown resets the window before the fixture's members are destroyed, so a page that goes
  // with the window can still write here.
  std::vector<std::string>& journal_;
};

// A page with two buttons, "First" above "Second"; it may ask for "Second"
// to take the focus when it comes in. It takes Ctrl+digit shortcuts, as the
// dashboard does, and records them.
class TwoButtonPage : public app::Screen {
 public:
  explicit TwoButtonPage(bool wantsSecond) : wantsSecond_(wantsSecond) {
    pack_start(first_, Gtk::PACK_SHRINK);
    pack_start(second_, Gtk::PACK_SHRINK);
    show_all();
  }
  Gtk::Widget* initialFocus() override { return wantsSecond_ ? &second_ : nullptr; }
  bool onShortcut(guint keyval, GdkModifierType modifiers) override {
    if (modifiers != GDK_CONTROL_MASK || keyval < GDK_KEY_0 || keyval > GDK_KEY_9) return false;
    shortcuts.push_back(keyval);
    return true;
  }

  Gtk::Button first_{"First"}, second_{"Second"};
  std::vector<guint> shortcuts;

 private:
  bool wantsSecond_;
};

// `done` tells a coroutine that is still waiting from one that finished with an empty value;
// `value` alone looks the same in both cases.
struct ResultBox {
  bool done = false;
  std::any value;
};

// The caller detaches this coroutine, so `navigator` and `box` are plain pointers that must stay
// valid until it has finished.
app::Task<void> awaitResult(app::Navigator* navigator, std::unique_ptr<app::Screen> page,
                            ResultBox* box) {
  std::any value = co_await navigator->pushForResult(std::move(page));
  // The value is stored before the flag is set, so whoever sees `done` finds the result in place.
  box->value = std::move(value);
  box->done = true;
}

class NavigatorTest : public ShellHarness {
 protected:
  app::Navigator& nav() { return shell().navigator(); }
  std::unique_ptr<JournalPage> page(const std::string& name) {
    return std::make_unique<JournalPage>(name, journal_);
  }
  bool destroyed(const std::string& name) const {
    return std::find(journal_.begin(), journal_.end(), name + " destroyed") != journal_.end();
  }
  // Waits for the slide to end and the retired pages to go.
  void settle() {
    ASSERT_TRUE(pumpUntil([this] { return !stack().get_transition_running(); }));
    frames();
  }
  Gtk::Stack& stack() { return dynamic_cast<Gtk::Stack&>(*view().get_child()); }
  // A sheet with one button over the page, slid fully in; Escape closes it.
  app::Task<std::any> coverWithSheet() {
    app::Task<std::any> shown = shell().sheets().show([](app::SheetHandle&) {
      auto button = std::make_unique<Gtk::Button>("In the sheet");
      button->show();
      return button;
    });
    advance(250ms);
    return shown;
  }

  std::vector<std::string> journal_;
};

TEST_F(NavigatorTest, PushCoversAndPopUncoversWithTheRightCallbacks) {
  nav().push(page("A"));
  settle();
  nav().push(page("B"));
  EXPECT_TRUE(stack().get_transition_running()) << "B slides in";
  settle();
  nav().pop();
  EXPECT_TRUE(stack().get_transition_running()) << "B slides out";
  settle();
  // The page that goes is told before the page that comes, on the push and on the pop alike. B's
  // destruction is last because it waits for the slide.
  EXPECT_EQ(journal_, (std::vector<std::string>{"A shown", "A hidden", "B shown", "B hidden",
                                                "A shown", "B destroyed"}));
  EXPECT_EQ(nav().depth(), 2u);  // the harness's first page and A
}

TEST_F(NavigatorTest, APoppedPagesLifetimeEndsAtOnceAndItGoesAfterTheSlide) {
  auto b = page("B");
  // The guard and the raw pointer are taken before the push, because afterwards the test no longer
  // owns the page.
  auto alive = b->lifetime().guard();
  app::Screen* shown = b.get();
  nav().push(std::move(b));
  settle();
  nav().pop();
  EXPECT_FALSE(alive) << "coroutines of the popped page stop at their next check";
  // The raw pointer can still be read here, since the page lives until its slide is over.
  EXPECT_FALSE(shown->mounted());
  EXPECT_FALSE(destroyed("B")) << "still drawn while it slides out";
  ASSERT_TRUE(pumpUntil([this] { return destroyed("B"); }));
  EXPECT_EQ(nav().top(), page_);
}

TEST_F(NavigatorTest, TheFirstPageIsNeverPopped) {
  nav().pop();
  EXPECT_EQ(nav().depth(), 1u);
  EXPECT_FALSE(nav().canPop());
  // `page_` is declared as a box, but the harness pushed an app::Screen, so the downcast is valid.
  EXPECT_TRUE(static_cast<app::Screen*>(page_)->mounted());
}

TEST_F(NavigatorTest, PushForResultCompletesWithThePopValue) {
  ResultBox box;
  app::detach(awaitResult(&nav(), page("Picker"), &box));
  settle();
  EXPECT_FALSE(box.done);
  nav().pop(std::string("node-3"));
  // Nothing pumps the loop between the pop and this check, so the waiting coroutine has to resume
  // inside pop() itself.
  ASSERT_TRUE(box.done);
  ASSERT_EQ(box.value.type(), typeid(std::string));
  EXPECT_EQ(std::any_cast<std::string>(box.value), "node-3");
}

TEST_F(NavigatorTest, PushForResultCompletesEmptyWhenThePageIsReplaced) {
  ResultBox box;
  app::detach(awaitResult(&nav(), page("Picker"), &box));
  settle();
  nav().replace(page("Other"));
  ASSERT_TRUE(box.done);
  // An empty std::any is how the opener learns that its page went without giving a result.
  EXPECT_FALSE(box.value.has_value());
}

TEST_F(NavigatorTest, ReplaceSwapsTheTopPage) {
  auto signIn = page("SignIn");
  auto alive = signIn->lifetime().guard();
  nav().replace(std::move(signIn));  // replaces the harness's first page
  settle();
  nav().push(page("X"));
  settle();
  // The stack is SignIn and X before this and SignIn and Dashboard after it, so the depth stays at
  // 2.
  nav().replace(page("Dashboard"));
  settle();
  EXPECT_TRUE(alive) << "only the top page was replaced";
  EXPECT_EQ(nav().depth(), 2u);
  EXPECT_TRUE(destroyed("X"));
  nav().pop();
  settle();
  EXPECT_EQ(journal_.back(), "Dashboard destroyed");
  EXPECT_EQ(nav().depth(), 1u);
}

TEST_F(NavigatorTest, ReplaceAllLeavesOnlyTheNewPage) {
  auto a = page("A");
  auto b = page("B");
  auto aliveA = a->lifetime().guard();
  auto aliveB = b->lifetime().guard();
  auto aliveFirst = static_cast<app::Screen*>(page_)->lifetime().guard();
  nav().push(std::move(a));
  nav().push(std::move(b));
  settle();
  // Drops the entries of the two pushes, so the comparison below sees only what replaceAll()
  // causes.
  journal_.clear();

  nav().replaceAll(page("SignIn"));
  EXPECT_FALSE(aliveA);
  EXPECT_FALSE(aliveB);
  EXPECT_FALSE(aliveFirst);
  EXPECT_EQ(nav().depth(), 1u);
  EXPECT_FALSE(nav().canPop());
  settle();
  // A was already told it is hidden when B covered it, so it gets no second call, and the covered
  // page is destroyed after the top one.
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"B hidden", "SignIn shown", "B destroyed", "A destroyed"}))
      << "only the page that was shown is told it is hidden";
}

struct BackKeyCase {
  const char* name;
  guint keyval;
  GdkModifierType modifiers;
  bool pops;
};
// Test names and failure messages show the case by its name.
void PrintTo(const BackKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class BackKeyTest : public NavigatorTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKeyTest, PopsOnlyOnTheBackKeys) {
  nav().push(page("Detail"));
  settle();
  // As after a push by mouse: the focused button is on the covered page,
  // so the window has no focus widget.
  ASSERT_EQ(window().get_focus(), nullptr);
  press(GetParam().keyval, GetParam().modifiers);
  // The depth is 2 with the first page and Detail; a key that goes back leaves 1.
  EXPECT_EQ(nav().depth(), GetParam().pops ? 1u : 2u);
}

// The last two cases show that modifiers count: Left needs Alt, and Ctrl keeps Escape from going
// back.
INSTANTIATE_TEST_SUITE_P(
    Keys, BackKeyTest,
    ::testing::Values(BackKeyCase{"Escape", GDK_KEY_Escape, GdkModifierType(0), true},
                      BackKeyCase{"AltLeft", GDK_KEY_Left, GDK_MOD1_MASK, true},
                      BackKeyCase{"PlainLeft", GDK_KEY_Left, GdkModifierType(0), false},
                      BackKeyCase{"CtrlEscape", GDK_KEY_Escape, GDK_CONTROL_MASK, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PageFocusCase {
  const char* name;
  bool pageWantsSecond;
  const char* focusedOnArrival;
};
void PrintTo(const PageFocusCase& c, std::ostream* os) {
  *os << c.name;
}

class PageFocusTest : public NavigatorTest, public ::testing::WithParamInterface<PageFocusCase> {};

TEST_P(PageFocusTest, TheKeyboardGoesWithTheNewPageAndEscapeGivesItBack) {
  pageButton_->grab_focus();
  nav().push(std::make_unique<TwoButtonPage>(GetParam().pageWantsSecond));
  auto* focused = dynamic_cast<Gtk::Button*>(window().get_focus());
  ASSERT_NE(focused, nullptr) << "a control of the new page has the focus, even while it slides";
  EXPECT_EQ(focused->get_label(), GetParam().focusedOnArrival);
  settle();
  press(GDK_KEY_Escape);
  settle();
  EXPECT_EQ(window().get_focus(), pageButton_) << "back on the control that opened the page";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageFocusTest,
                         ::testing::Values(PageFocusCase{"FirstControlByDefault", false, "First"},
                                           PageFocusCase{"ThePagesOwnChoice", true, "Second"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, ShortcutsReachTheTopPageOnlyWhileNoSheetCoversIt) {
  auto owned = std::make_unique<TwoButtonPage>(false);
  TwoButtonPage& top = *owned;
  nav().push(std::move(owned));
  settle();
  press(GDK_KEY_2, GDK_CONTROL_MASK);
  EXPECT_EQ(top.shortcuts, std::vector<guint>{GDK_KEY_2});

  app::Task<std::any> shown = coverWithSheet();
  press(GDK_KEY_3, GDK_CONTROL_MASK);
  EXPECT_EQ(top.shortcuts, std::vector<guint>{GDK_KEY_2}) << "the sheet covers the page";
  press(GDK_KEY_Escape);
  advance(200ms);
  press(GDK_KEY_1, GDK_CONTROL_MASK);
  EXPECT_EQ(top.shortcuts, (std::vector<guint>{GDK_KEY_2, GDK_KEY_1}));
}

app::Task<bool> countRefresh(int* refreshes) {
  ++*refreshes;
  co_return true;
}

// A list's refresh keys are the page's: a sheet over the page holds them back.
TEST_F(NavigatorTest, RefreshKeysReachAListOnlyWhileNoSheetCoversIt) {
  int refreshes = 0;
  auto owned = std::make_unique<TwoButtonPage>(false);
  auto* list = Gtk::make_managed<app::PullToRefreshList>([&refreshes] { return countRefresh(&refreshes); });
  list->set_size_request(-1, 200);
  owned->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  list->show_all();
  nav().push(std::move(owned));
  settle();
  press(GDK_KEY_F5);
  advance(1500ms);
  EXPECT_EQ(refreshes, 1);

  app::Task<std::any> shown = coverWithSheet();
  press(GDK_KEY_F5);
  press(GDK_KEY_r, GDK_CONTROL_MASK);
  advance(1500ms);
  EXPECT_EQ(refreshes, 1) << "the sheet covers the list";
  press(GDK_KEY_Escape);
  advance(200ms);
  press(GDK_KEY_r, GDK_CONTROL_MASK);
  advance(1500ms);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(NavigatorTest, EscapeClosesAnOpenSheetBeforeAnyPage) {
  nav().push(page("Detail"));
  settle();
  auto shown = shell().sheets().show([](app::SheetHandle&) {
    auto content = std::make_unique<Gtk::Label>("sheet");
    content->show();
    return content;
  });
  // Lets the sheet finish sliding in before the key arrives.
  advance(250ms);
  press(GDK_KEY_Escape);
  advance(200ms);
  EXPECT_TRUE(shown.done());
  EXPECT_EQ(nav().depth(), 2u);
  // With the sheet gone the same key now reaches the navigator, and the depth falls from 2 to 1.
  press(GDK_KEY_Escape);
  EXPECT_EQ(nav().depth(), 1u);
}

}  // namespace
}  // namespace shell_test
