/*
 * Checks how the shell's parts fit together: finding the shell from a widget, layers that stay out
 * of the way while empty, and toasts that lie above sheets. Real clicks show which layer is on
 * top, since the display picks the widget under the pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/sheet_layer.h"
#include "app/components/shell/toast_layer.h"
#include "tests/components/shell/shell_harness.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

using ShellTest = ShellHarness;

TEST_F(ShellTest, AnyWidgetInsideTheViewFindsTheShellAndOthersDoNot) {
  EXPECT_EQ(&app::Shell::of(*pageButton_), &shell());
  EXPECT_EQ(&app::Shell::of(view()), &shell());
  EXPECT_EQ(&app::Shell::attach(view()), &shell()) << "a second attach keeps the first shell";
  // Never added to the view, so the search for a shell ends without one and throws.
  Gtk::Label outside("outside");
  EXPECT_THROW(app::Shell::of(outside), std::logic_error);
}

TEST_F(ShellTest, TheLayersAreHiddenWhileEmpty) {
  // Shown overlay children take part in picking even with nothing in them.
  EXPECT_EQ(find(view(),
                 [](Gtk::Widget& w) {
                   return (hasClass(w, "oc-sheet-layer") || hasClass(w, "oc-toast-layer")) &&
                          w.get_visible();
                 })
                .size(),
            0u);
  // The click confirms by effect what the visibility check says: no layer stands between pointer
  // and page.
  click(*pageButton_);
  EXPECT_EQ(pageClicks_, 1);
}

TEST_F(ShellTest, ToastsLieOverAnOpenSheet) {
  auto sheet = shell().sheets().show([](app::SheetHandle&) {
    auto tall = std::make_unique<Gtk::Box>();
    tall->set_size_request(-1, 5000);  // covers the whole view
    tall->show();
    return tall;
  });
  advance(250ms);
  app::AppToast::info(*page_, "Over the sheet");
  // The toast's entrance takes 260 ms, so it is at rest when clicked.
  advance(260ms);
  click(only("oc-toast"));
  // The leaving animation, after which the toast is no longer counted.
  advance(200ms);
  EXPECT_EQ(shell().toasts().count(), 0u) << "the tap reached the toast";
  EXPECT_FALSE(sheet.done()) << "and not the sheet below it";
}

}  // namespace
}  // namespace shell_test
