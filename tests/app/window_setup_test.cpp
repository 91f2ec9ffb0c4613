// The window set-up on its own: the exact order of the window-control calls,
// and a host without window control.
#include <gtest/gtest.h>

#include "app/services/log/log_buffer.h"
#include "app/services/native_plugins.h"
#include "app/services/window_setup.h"
#include "tests/app/fake_plugins.h"
#include "tests/support/run_task.h"

namespace startup_test {
namespace {

using testing_support::runToEnd;

// Needs no GTK window or view, as the set-up talks to the window only through the registered
// plug-in.
class WindowSetupTest : public ::testing::Test {
 protected:
  // The registry in use is global, so an empty one replaces it before the recording window's
  // journal is destroyed with the fixture.
  void TearDown() override { app::NativePlugins::use(embedding::PluginRegistry()); }
  Journal journal;
};

TEST_F(WindowSetupTest, PinsCentresAndShowsTheWindowInOrder) {
  embedding::PluginRegistry registry;
  registry.registerPlugin(embedding::kWindowManagerKey, std::make_shared<RecordingWindow>(journal));
  app::NativePlugins::use(registry);
  app::Task<void> setup = app::setupDesktopWindow("Ondrix");
  // The set-up waits for the window to be ready before it does anything else.
  EXPECT_FALSE(setup.done());
  // The task begins running at the call and suspends at the wait, so just ensureInitialized and
  // waitUntilReadyToShow are recorded. Sizing the window before it is ready would raise this
  // count.
  EXPECT_EQ(journal.size(), 2u);
  runToEnd(std::move(setup));
  // The size is applied before the limits are pinned to the same 400x647, and show comes after all
  // of them, so the window never appears at another size.
  EXPECT_EQ(journal, (Journal{
                         "ensureInitialized",
                         "waitUntilReadyToShow 400x647 centred \"Ondrix\" normal",
                         "setSize 400x647",
                         "center",
                         "setMinimumSize 400x647",
                         "setMaximumSize 400x647",
                         "setMaximizable off",
                         "setResizable off",
                         "setPreventClose on",
                         "show",
                         "focus",
                     }));
}

// An empty registry stands for a host without the plug-in: the task must end normally and leave
// exactly one log entry. The size is asserted first because the next check indexes the entry.
TEST_F(WindowSetupTest, WithoutWindowControlItCompletesAndSaysSo) {
  app::NativePlugins::use(embedding::PluginRegistry());
  app::LogBuffer::instance().clear();
  EXPECT_NO_THROW(runToEnd(app::setupDesktopWindow("Ondrix")));
  ASSERT_EQ(app::LogBuffer::instance().entries().size(), 1u);
  EXPECT_NE(app::LogBuffer::instance().entries()[0].message.find("[Window] no window control"),
            std::string::npos);
}

}  // namespace
}  // namespace startup_test
