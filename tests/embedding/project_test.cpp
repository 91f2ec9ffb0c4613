/*
 * Checks the project's paths and arguments and the plugin registry's lookup rules as plain values,
 * with no GTK window or main loop. Registry lookups are compared as shared pointers, so a match
 * means the very same object and not just one of the same type.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "embedding/plugin_registry.h"
#include "embedding/plugins.h"
#include "embedding/project.h"

namespace {

TEST(Project, DefaultLocationsAreBesideTheExecutable) {
  // The expected paths start from the running binary and not from the working directory, so the
  // test can be started from anywhere.
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  embedding::Project project;
  EXPECT_EQ(project.assetsPath(), (dir / "data").string());
  EXPECT_EQ(project.libraryPath(), (dir / "lib" / "libappcore.so").string());
  EXPECT_TRUE(project.entrypointArguments().empty());
}

TEST(Project, KeepsTheEntryPointArguments) {
  embedding::Project project("/a/data", "/a/lib/libappcore.so");
  // The space and the empty last argument would show up any splitting, joining or dropping.
  project.setEntrypointArguments({"--flag", "two words", ""});
  EXPECT_EQ(project.assetsPath(), "/a/data");
  EXPECT_EQ(project.entrypointArguments(), (std::vector<std::string>{"--flag", "two words", ""}));
}

class FakeUrlLauncher : public embedding::UrlLauncher {
 public:
  bool openUrl(const std::string&) override { return true; }
};

TEST(PluginRegistry, LooksUpByKeyAndInterface) {
  embedding::PluginRegistry registry;
  auto launcher = std::make_shared<FakeUrlLauncher>();
  registry.registerPlugin(embedding::kUrlLauncherKey, launcher);

  EXPECT_EQ(registry.lookup<embedding::UrlLauncher>(embedding::kUrlLauncherKey), launcher);
  // The right key with the wrong interface, and an unknown key: nothing.
  EXPECT_EQ(registry.lookup<embedding::Tray>(embedding::kUrlLauncherKey), nullptr);
  // Nothing was registered under this key, although the interface asked for does exist in the
  // registry.
  EXPECT_EQ(registry.lookup<embedding::UrlLauncher>(embedding::kTrayKey), nullptr);
}

TEST(PluginRegistry, ALaterRegistrationReplacesTheEarlierOne) {
  embedding::PluginRegistry registry;
  auto first = std::make_shared<FakeUrlLauncher>();
  auto second = std::make_shared<FakeUrlLauncher>();
  registry.registerPlugin(embedding::kUrlLauncherKey, first);
  registry.registerPlugin(embedding::kUrlLauncherKey, second);
  EXPECT_EQ(registry.lookup<embedding::UrlLauncher>(embedding::kUrlLauncherKey), second);
}

}  // namespace
