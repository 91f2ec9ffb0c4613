#include <gtest/gtest.h>

#include "app/components/kit/auth_form_layout.h"
#include "app/components/kit/ios_style_input.h"
#include "app/platform/localization.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::AuthFormLayout;

class AuthFormLayoutTest : public kit_test::KitTest {
 protected:
  // Builds the form with one input and shows it. A null `onBack` gives the layout without a top
  // bar, which the height table relies on.
  AuthFormLayout& place(AuthFormLayout::Callback onBack, bool loading) {
    auto* email = Gtk::make_managed<app::IosStyleInput>("E-mail");
    form_ = Gtk::make_managed<AuthFormLayout>(
        "Sign in", "Welcome back", std::vector<Gtk::Widget*>{email}, "Sign in",
        [this] { ++submits_; }, std::move(onBack), loading);
    show(*form_, 400, 647);
    return *form_;
  }

  AuthFormLayout* form_ = nullptr;
  int submits_ = 0;
};

TEST_F(AuthFormLayoutTest, IgnoresPressesWhileLoading) {
  auto& form = place(nullptr, true);
  auto& button = form.submitButton();
  EXPECT_GE(button.get_allocated_height(), 48);

  click(button);
  // Activation that does not go through the pointer (assistive tools).
  button.clicked();
  // Neither the pointer click nor the direct activation may submit, so the lock has to cover both
  // paths.
  EXPECT_EQ(submits_, 0);

  form.setLoading(false);
  // Lets the changed state reach the widgets before the next click.
  frames();
  click(button);
  EXPECT_EQ(submits_, 1);
}

// Without a back callback there is no top bar to subtract, so the minimum is 647 − 120 = 527
// instead of 647 − 56 − 120 = 471.
struct ColumnCase {
  const char* name;
  bool withBack;
  int minimum;  // 647 − 56 for the top bar − 120
};

class ColumnHeight : public AuthFormLayoutTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnHeight, CentresTheFormInTheScreenHeightLessTheBars) {
  auto& form = place(GetParam().withBack ? AuthFormLayout::Callback([] {}) : nullptr, false);
  EXPECT_EQ(form.columnMinimumHeight(), GetParam().minimum);
}

INSTANTIATE_TEST_SUITE_P(Table, ColumnHeight,
                         ::testing::Values(ColumnCase{"WithTopBar", true, 471},
                                           ColumnCase{"WithoutTopBar", false, 527}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFormLayoutTest, TheBackArrowCallsBack) {
  int backs = 0;
  auto& form = place([&] { ++backs; }, false);
  // The arrow is the one Pressable of the top bar, named for assistive tools.
  app::Pressable* back = nullptr;
  std::function<void(Gtk::Widget&)> find = [&](Gtk::Widget& w) {
    if (auto* p = dynamic_cast<app::Pressable*>(&w);
        p && p->get_accessible()->get_name() == app::tr("common.back")) {
      back = p;
    }
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (auto* child : c->get_children()) find(*child);
    }
  };
  find(form);
  ASSERT_NE(back, nullptr);
  click(*back);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(submits_, 0);
}

}  // namespace
