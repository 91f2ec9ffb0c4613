#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/components/kit/pressable.h"
#include "app/components/kit/radio_row.h"
#include "app/platform/localization.h"
#include "tests/components/kit/kit_harness.h"
#include "tests/support/loop.h"

namespace {

using namespace std::chrono_literals;
using app::Pressable;

constexpr double kPressedScale = 0.965;

class PressableTest : public kit_test::KitTest {
 protected:
  // A 200 × 80 target with a label, at the top of the window.
  Pressable& place(Pressable::Callback onTap, bool enabled) {
    auto* label = Gtk::make_managed<Gtk::Label>("Plan A");
    target_ = Gtk::make_managed<Pressable>(*label, std::move(onTap), enabled);
    target_->set_size_request(200, 80);
    target_->set_halign(Gtk::ALIGN_START);
    target_->set_valign(Gtk::ALIGN_START);
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page->pack_start(*target_, Gtk::PACK_SHRINK);
    show(*page);
    return *target_;
  }

  // Returns a new reference that the caller has to unref.
  GdkCursor* handCursor() { return gdk_cursor_new_from_name(gdk_display_get_default(), "pointer"); }

  Pressable* target_ = nullptr;
  int taps_ = 0;
};

struct InactiveCase {
  const char* name;
  bool enabled;
  bool withTap;
};

class InactivePressable : public PressableTest,
                          public ::testing::WithParamInterface<InactiveCase> {};

// Either missing half, the callback or the enabled flag, must be enough to make the target
// inactive.
TEST_P(InactivePressable, NeitherShrinksNorTapsAndKeepsTheArrowCursor) {
  auto& target = place(GetParam().withTap ? Pressable::Callback([this] { ++taps_; }) : nullptr,
                       GetParam().enabled);
  EXPECT_FALSE(target.active());
  EXPECT_FALSE(target.get_can_focus());
  EXPECT_EQ(cursorOver(target), nullptr);

  press(target);
  // 80 ms is the full length of the press animation, so a shrink would be complete by now.
  advance(80ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
  release(target);
  EXPECT_EQ(taps_, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InactivePressable,
                         ::testing::Values(InactiveCase{"EnabledWithoutOnTap", true, false},
                                           InactiveCase{"DisabledWithOnTap", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PressableTest, ShrinksWhileHeldAndTapsOnceOnRelease) {
  auto& target = place([this] { ++taps_; }, true);
  GdkCursor* hand = handCursor();
  ASSERT_NE(hand, nullptr);
  // Compares pointers, so it relies on GDK giving out the same cursor object for the same name.
  // The reference is dropped once the comparison is done.
  EXPECT_EQ(cursorOver(target), hand);
  g_object_unref(hand);

  press(target);
  advance(40ms);
  // Half of the 0.035 shrink: 1 - 0.0175 = 0.9825, with a little room for rounding.
  EXPECT_NEAR(target.scale(), 1 - 0.035 / 2, 0.002) << "halfway through the 80 ms press";
  advance(40ms);
  EXPECT_DOUBLE_EQ(target.scale(), kPressedScale);
  EXPECT_EQ(taps_, 0) << "a tap completes on release";

  release(target);
  EXPECT_EQ(taps_, 1);
  advance(120ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
}

TEST_F(PressableTest, TurningInactiveWhileHeldGrowsBackWithoutTapping) {
  auto& target = place([this] { ++taps_; }, true);
  press(target);
  advance(80ms);
  ASSERT_DOUBLE_EQ(target.scale(), kPressedScale);

  // Disabled between press and release: the scale must recover without waiting for the button, and
  // the release that follows must not count as a tap.
  target.setEnabled(false);
  advance(120ms);
  EXPECT_DOUBLE_EQ(target.scale(), 1.0);
  release(target);
  EXPECT_EQ(taps_, 0);
  EXPECT_EQ(cursorOver(target), nullptr);
}

TEST_F(PressableTest, EnterAndSpaceTapTheFocusedTarget) {
  auto& target = place([this] { ++taps_; }, true);
  target.grab_focus();
  ASSERT_TRUE(target.has_focus());
  for (guint keyval : {GDK_KEY_Return, GDK_KEY_space}) {
    // Compared with the count before this key, so a failure with Enter does not spoil the check
    // for Space.
    const int before = taps_;
    key(keyval);
    EXPECT_EQ(taps_, before + 1) << gdk_keyval_name(keyval);
  }
}

TEST_F(PressableTest, IsAnnouncedAsAButtonNamedByItsText) {
  auto& target = place([this] { ++taps_; }, true);
  auto accessible = target.get_accessible();
  EXPECT_EQ(accessible->get_name(), "Plan A");
  EXPECT_EQ(accessible->get_role(), Atk::ROLE_PUSH_BUTTON);
}

// --- What assistive tools get -------------------------------------------------

// The states assistive tools read, as a set of ATK states.
bool hasState(Gtk::Widget& widget, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(widget.gobj()));
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

AtkAction* actionOf(Gtk::Widget& widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  return ATK_IS_ACTION(accessible) ? ATK_ACTION(accessible) : nullptr;
}

// Runs the accessible's one action the way an AT-SPI client does and lets
// the main loop deliver it; whether it was taken.
bool doClick(Gtk::Widget& widget) {
  AtkAction* action = actionOf(widget);
  if (!action) return false;
  const bool taken = atk_action_do_action(action, 0);
  testing_support::pumpFor(std::chrono::milliseconds(50));
  return taken;
}

TEST_F(PressableTest, OffersOneClickActionThatTapsOnlyWhileActive) {
  auto& target = place([this] { ++taps_; }, true);
  AtkAction* action = actionOf(target);
  ASSERT_NE(action, nullptr) << "no AtkAction on a pressable";
  EXPECT_EQ(atk_action_get_n_actions(action), 1);
  EXPECT_STREQ(atk_action_get_name(action, 0), "click");

  EXPECT_TRUE(doClick(target));
  EXPECT_EQ(taps_, 1);

  target.setEnabled(false);
  EXPECT_FALSE(doClick(target)) << "an inactive target refuses the action";
  EXPECT_EQ(taps_, 1);
  EXPECT_FALSE(hasState(target, ATK_STATE_ENABLED));
  EXPECT_FALSE(hasState(target, ATK_STATE_SENSITIVE));

  target.setEnabled(true);
  EXPECT_TRUE(hasState(target, ATK_STATE_ENABLED));
  EXPECT_TRUE(hasState(target, ATK_STATE_FOCUSABLE));
}

TEST_F(PressableTest, AnActionOnATargetThatGoesMeanwhileTapsNothing) {
  auto& target = place([this] { ++taps_; }, true);
  AtkAction* action = actionOf(target);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(atk_action_do_action(action, 0));
  // The tap is due on idle; the target is gone before.
  delete target_;
  testing_support::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(taps_, 0);
}

// What the owner sets and what assistive tools then read.
struct StateCase {
  const char* name;
  Atk::Role role;
  std::function<void(Pressable&)> apply;
  std::vector<AtkStateType> present;
  std::vector<AtkStateType> absent;
};

class PressableStates : public PressableTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PressableStates, TellTheOwnersValues) {
  auto& target = place([this] { ++taps_; }, true);
  target.setAccessibleRole(GetParam().role);
  GetParam().apply(target);
  EXPECT_EQ(target.get_accessible()->get_role(), GetParam().role);
  for (AtkStateType state : GetParam().present) {
    EXPECT_TRUE(hasState(target, state)) << atk_state_type_get_name(state) << " missing";
  }
  for (AtkStateType state : GetParam().absent) {
    EXPECT_FALSE(hasState(target, state)) << atk_state_type_get_name(state) << " present";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressableStates,
    ::testing::Values(
        StateCase{"PlainButton", Atk::ROLE_PUSH_BUTTON, [](Pressable&) {}, {ATK_STATE_ENABLED},
                  {ATK_STATE_CHECKABLE, ATK_STATE_CHECKED, ATK_STATE_SELECTABLE, ATK_STATE_BUSY}},
        StateCase{"ToggleOff", Atk::ROLE_TOGGLE_BUTTON, [](Pressable& p) { p.setChecked(false); },
                  {ATK_STATE_CHECKABLE}, {ATK_STATE_CHECKED}},
        StateCase{"ToggleOnThenOff", Atk::ROLE_TOGGLE_BUTTON,
                  [](Pressable& p) { p.setChecked(true); p.setChecked(false); },
                  {ATK_STATE_CHECKABLE}, {ATK_STATE_CHECKED}},
        StateCase{"ToggleOn", Atk::ROLE_TOGGLE_BUTTON, [](Pressable& p) { p.setChecked(true); },
                  {ATK_STATE_CHECKABLE, ATK_STATE_CHECKED}, {ATK_STATE_BUSY}},
        StateCase{"ToggleSwitching", Atk::ROLE_TOGGLE_BUTTON,
                  [](Pressable& p) { p.setChecked(true); p.setBusy(true); p.setEnabled(false); },
                  {ATK_STATE_CHECKED, ATK_STATE_BUSY}, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE}},
        StateCase{"ToggleSwitched", Atk::ROLE_TOGGLE_BUTTON,
                  [](Pressable& p) { p.setBusy(true); p.setBusy(false); }, {ATK_STATE_ENABLED},
                  {ATK_STATE_BUSY}},
        StateCase{"CurrentTab", Atk::ROLE_PAGE_TAB, [](Pressable& p) { p.setSelected(true); },
                  {ATK_STATE_SELECTABLE, ATK_STATE_SELECTED}, {ATK_STATE_CHECKABLE}},
        StateCase{"OtherTab", Atk::ROLE_PAGE_TAB, [](Pressable& p) { p.setSelected(false); },
                  {ATK_STATE_SELECTABLE}, {ATK_STATE_SELECTED}},
        StateCase{"ChosenRadio", Atk::ROLE_RADIO_BUTTON, [](Pressable& p) { p.setChecked(true); },
                  {ATK_STATE_CHECKED}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PressableTest, TellsAssistiveToolsWhenItsCheckedStateChanges) {
  auto& target = place([this] { ++taps_; }, true);
  std::vector<std::pair<std::string, bool>> seen;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(target.gobj()));
  const gulong handler = g_signal_connect(accessible, "state-change",
                   G_CALLBACK(+[](AtkObject*, const gchar* state, gboolean on, gpointer into) {
                     static_cast<decltype(seen)*>(into)->emplace_back(state, on);
                   }),
                   &seen);
  target.setChecked(true);
  target.setChecked(true);  // no change, no event
  target.setBusy(true);
  target.setChecked(false);
  g_signal_handler_disconnect(accessible, handler);
  const decltype(seen) expected{{"checked", true}, {"busy", true}, {"checked", false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PressableTest, NameFollowsTheLabelsAndAGivenNameLeavesTheRestAsDescription) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* title = Gtk::make_managed<Gtk::Label>("System proxy");
  auto* state = Gtk::make_managed<Gtk::Label>("Off");
  box->pack_start(*title);
  box->pack_start(*state);
  target_ = Gtk::make_managed<Pressable>(*box, [this] { ++taps_; });
  show(*target_);
  auto accessible = target_->get_accessible();
  EXPECT_EQ(accessible->get_name(), "System proxy Off");
  EXPECT_EQ(accessible->get_description(), "");
  state->set_text("On");
  EXPECT_EQ(accessible->get_name(), "System proxy On") << "a label's new text is read at once";

  target_->setAccessibleName("System proxy");
  EXPECT_EQ(accessible->get_name(), "System proxy");
  EXPECT_EQ(accessible->get_description(), "On");
  state->set_text("Off");
  EXPECT_EQ(accessible->get_description(), "Off");
  target_->setAccessibleDescription("12 ms");
  EXPECT_EQ(accessible->get_description(), "12 ms");
}

TEST_F(PressableTest, ANameByKeyFollowsTheLanguage) {
  app::Localization& l10n = app::Localization::instance();
  const app::Locale before = l10n.locale();
  ASSERT_TRUE(l10n.setLocale(app::Locale{"zh", "CN"}));
  auto& target = place([this] { ++taps_; }, true);
  target.setAccessibleNameKey("common.refresh");
  std::vector<std::string> notified;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(target.gobj()));
  const gulong handler = g_signal_connect(accessible, "notify::accessible-name",
                   G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer into) {
                     static_cast<std::vector<std::string>*>(into)->push_back(
                         atk_object_get_name(ATK_OBJECT(object)));
                   }),
                   &notified);
  EXPECT_EQ(target.get_accessible()->get_name(), "刷新");
  ASSERT_TRUE(l10n.setLocale(app::Locale{"en", ""}));
  g_signal_handler_disconnect(accessible, handler);
  EXPECT_EQ(target.get_accessible()->get_name(), "Refresh");
  EXPECT_EQ(notified, std::vector<std::string>{"Refresh"}) << "tools are told of the new name";
  ASSERT_TRUE(l10n.setLocale(before));
}

TEST_F(PressableTest, ARadioGroupMakesEachMemberOfTheOthersGroup) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  std::vector<Pressable*> members;
  for (const char* text : {"Rule", "Global", "Direct"}) {
    members.push_back(Gtk::make_managed<Pressable>(*Gtk::make_managed<Gtk::Label>(text), [] {}));
    row->pack_start(*members.back());
  }
  app::makeRadioGroup(members);
  app::makeRadioGroup(members);  // rebuilt segments group again: still one relation
  show(*row);
  for (Pressable* member : members) {
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(member->gobj()));
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_RADIO_BUTTON);
    AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
    EXPECT_EQ(atk_relation_set_get_n_relations(relations), 1);
    AtkRelation* group = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_MEMBER_OF);
    ASSERT_NE(group, nullptr);
    GPtrArray* targets = atk_relation_get_target(group);
    ASSERT_EQ(targets->len, members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      EXPECT_EQ(g_ptr_array_index(targets, i), gtk_widget_get_accessible(GTK_WIDGET(members[i]->gobj())));
    }
    g_object_unref(relations);
  }
}

// --- A list row that is one choice among several -----------------------------

TEST_F(PressableTest, ARadioRowIsACheckableRadioItemWhoseActionActivatesIt) {
  auto* list = Gtk::make_managed<Gtk::ListBox>();
  list->set_selection_mode(Gtk::SELECTION_NONE);
  std::vector<app::RadioRow*> rows;
  for (const char* text : {"HK 01", "JP 02"}) {
    rows.push_back(Gtk::make_managed<app::RadioRow>());
    rows.back()->add(*Gtk::make_managed<Gtk::Label>(text));
    list->append(*rows.back());
  }
  std::vector<int> activated;
  list->signal_row_activated().connect(
      [&activated](Gtk::ListBoxRow* row) { activated.push_back(row->get_index()); });
  show(*list);
  rows[1]->setChecked(true);
  rows[1]->setAccessibleDescription("85 ms");

  for (app::RadioRow* row : rows) {
    EXPECT_EQ(row->get_accessible()->get_role(), Atk::ROLE_RADIO_BUTTON);
    EXPECT_TRUE(hasState(*row, ATK_STATE_CHECKABLE));
  }
  EXPECT_FALSE(hasState(*rows[0], ATK_STATE_CHECKED));
  EXPECT_TRUE(hasState(*rows[1], ATK_STATE_CHECKED));
  EXPECT_EQ(rows[0]->get_accessible()->get_name(), "HK 01");
  EXPECT_EQ(rows[1]->get_accessible()->get_description(), "85 ms");

  EXPECT_TRUE(doClick(*rows[0]));
  EXPECT_EQ(activated, std::vector<int>{0});
  rows[0]->set_sensitive(false);
  EXPECT_FALSE(doClick(*rows[0]));
  EXPECT_EQ(activated, std::vector<int>{0});
}

}  // namespace
