// The proxy settings pages against the stand-in core: what they show, what
// they store, and what the core gets when the user changes them.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/components/shell/navigator.h"
#include "app/platform/localization.h"
#include "app/platform/paths.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/screens/dash/settings/proxy/app_picker_sheet.h"
#include "app/screens/dash/settings/proxy/chain_proxy_editor.h"
#include "app/screens/dash/settings/proxy/chain_proxy_page.h"
#include "app/screens/dash/settings/proxy/proxy_settings_page.h"
#include "app/screens/dash/settings/proxy/routing_rule_editor.h"
#include "app/screens/dash/settings/proxy/routing_rules_page.h"
#include "app/services/singbox/chain_proxy_store.h"
#include "app/services/singbox/routing_rule_store.h"
#include "tests/screens/dash/settings/proxy_pages_fixture.h"
#include "tests/support/run_task.h"

namespace screen_test {
namespace {

using app::tr;
using namespace std::chrono_literals;
using testing_support::runToEnd;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void storeRules(app::Preferences& preferences, std::vector<app::RoutingRule> rules) {
  runToEnd(app::RoutingRuleStore::save(std::move(rules), preferences));
}

// ---- Proxy settings page ---------------------------------------------------

struct AddressCase {
  const char* name;
  bool allowLan;
  std::vector<std::string> addresses;
  std::optional<std::string> mode;
  std::string host;  // empty: the core is not known to run
};

void PrintTo(const AddressCase& addressCase, std::ostream* out) { *out << addressCase.name; }

class InboundAddressTest : public ProxyPagesTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(InboundAddressTest, ShowsTheAddressOtherProgramsUse) {
  const AddressCase& c = GetParam();
  services().preferences().setBool("allow_lan", c.allowLan);
  const std::vector<std::string> addresses = c.addresses;
  showPage(std::make_unique<app::ProxySettingsPage>(services(), c.mode, nullptr,
                                                    [addresses] { return addresses; }));
  const std::string port = std::to_string(services().core().inboundPort());
  const std::string expected = c.host.empty() ? tr("settings.not_running") : c.host + ":" + port;
  EXPECT_TRUE(contains(shownTexts(), expected)) << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, InboundAddressTest,
    ::testing::Values(
        AddressCase{"lanOffIsLoopback", false, {"192.168.1.20"}, "rule", "127.0.0.1"},
        AddressCase{"lanOnShowsTheMachineAddress",
                    true,
                    {"127.0.0.1", "fe80::1", "192.168.1.20"},
                    "rule",
                    "192.168.1.20"},
        AddressCase{"lanOnWithoutUsableInterface", true, {"127.0.0.1", "::1"}, "global", "0.0.0.0"},
        AddressCase{"modeUnknownIsNotRunning", true, {"192.168.1.20"}, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyPagesTest, AllowLanWithTheCoreStoppedOnlyStoresThePreference) {
  showPage(std::make_unique<app::ProxySettingsPage>(services(), "rule"));
  clickNamed(tr("settings.allow_lan_connection"));
  ASSERT_TRUE(runUntil([&] { return services().preferences().getBool("allow_lan") == true; }));
  advance(200ms);
  EXPECT_FALSE(services().core().isRunning());
  EXPECT_EQ(restarts(), 0u);
  EXPECT_EQ(toastCount(), 0u);
}

TEST_F(ProxyPagesTest, AllowLanRestartsTheCoreOpeningOnlyTheMixedInbound) {
  startCore();
  const int inbound = services().core().inboundPort();
  const int clash = services().core().clashApiPort();
  EXPECT_EQ(listeners(inbound), std::set<std::string>{"0100007F"});
  showPage(std::make_unique<app::ProxySettingsPage>(services(), "rule"));

  clickNamed(tr("settings.allow_lan_connection"));
  ASSERT_TRUE(runUntil([&] { return toastShows(tr("settings.lan_enabled")); }));
  EXPECT_EQ(restarts(), 1u);
  ASSERT_TRUE(services().core().isRunning());
  EXPECT_EQ(services().core().inboundPort(), inbound);
  // All addresses for the proxy; the control API stays on loopback.
  EXPECT_EQ(listeners(inbound), std::set<std::string>{"00000000"});
  EXPECT_EQ(listeners(clash), std::set<std::string>{"0100007F"});

  clickNamed(tr("settings.allow_lan_connection"));
  ASSERT_TRUE(runUntil([&] { return toastShows(tr("settings.lan_disabled")); }));
  EXPECT_EQ(listeners(inbound), std::set<std::string>{"0100007F"});
}

struct CountCase {
  const char* name;
  std::vector<bool> enabled;
  int shown;  // 0: no count
};

void PrintTo(const CountCase& countCase, std::ostream* out) { *out << countCase.name; }

class RuleCountTest : public ProxyPagesTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RuleCountTest, CountsTheEnabledRules) {
  std::vector<app::RoutingRule> rules;
  for (bool enabled : GetParam().enabled) rules.push_back({"domain", "x.com", "", "proxy", enabled});
  storeRules(services().preferences(), rules);
  showPage(std::make_unique<app::ProxySettingsPage>(services(), "rule"));
  auto& page = *top<app::ProxySettingsPage>();
  ASSERT_TRUE(runUntil([&] { return page.ruleCount() == std::count(GetParam().enabled.begin(), GetParam().enabled.end(), true); }));
  advance(50ms);
  const std::vector<std::string> texts = shownTexts();
  for (int n = 0; n <= 3; ++n) {
    EXPECT_EQ(contains(texts, tr("routing.rule_count", n)), n == GetParam().shown && n > 0) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, RuleCountTest,
                         ::testing::Values(CountCase{"oneOfThreeDisabled", {true, false, true}, 2},
                                           CountCase{"noneEnabled", {false, false}, 0},
                                           CountCase{"noRules", {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Routing rules ---------------------------------------------------------

TEST_F(ProxyPagesTest, RuleAddedWithTheCoreStoppedShowsNoBanner) {
  showPage(std::make_unique<app::RoutingRulesPage>(services()));
  auto& page = *top<app::RoutingRulesPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  tap(tr("routing.add_title"));
  field(tr("routing.value")).set_text("  example.org ");
  tap(tr("common.save"));
  ASSERT_TRUE(runUntil([&] { return runToEnd(app::RoutingRuleStore::load(services().preferences())).size() == 1; }));
  advance(100ms);
  EXPECT_EQ(page.rules(), (std::vector<app::RoutingRule>{{"domain", "example.org", "", "proxy", true}}));
  EXPECT_FALSE(page.pendingApply());
  EXPECT_FALSE(showsNamed(tr("routing.apply")));
  // A rule without a comment is titled by its value.
  EXPECT_TRUE(contains(shownTexts(), "example.org"));
}

TEST_F(ProxyPagesTest, EmptyValueIsRefusedAndKeepsTheEditorOpen) {
  showPage(std::make_unique<app::RoutingRulesPage>(services()));
  auto& page = *top<app::RoutingRulesPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  tap(tr("routing.add_title"));
  field(tr("routing.value")).set_text("   ");
  tap(tr("common.save"));
  EXPECT_TRUE(runUntil([&] { return toastShows(tr("routing.value_empty")); }));
  EXPECT_TRUE(viewShows(tr("routing.value")));
  EXPECT_TRUE(page.rules().empty());
}

TEST_F(ProxyPagesTest, ToggleWithTheCoreRunningShowsTheBannerAndLeavingRestartsOnce) {
  storeRules(services().preferences(), {{"domain", "a.example", "work", "direct", true},
                                        {"ip_cidr", "10.0.0.0/8", "", "block", true}});
  startCore();
  auto settings = std::make_unique<app::ProxySettingsPage>(services(), "rule");
  showPage(std::move(settings));
  clickNamed(tr("routing.title"));
  ASSERT_TRUE(runUntil([&] { return top<app::RoutingRulesPage>() && !top<app::RoutingRulesPage>()->loading(); }));
  settle();
  auto& page = *top<app::RoutingRulesPage>();
  EXPECT_FALSE(page.pendingApply());

  // The first rule's switch, from the keyboard.
  named("work · " + tr("common.enabled")).grab_focus();
  press(GDK_KEY_space);
  ASSERT_TRUE(runUntil([&] { return page.pendingApply(); }));
  EXPECT_TRUE(runUntil([&] { return showsNamed(tr("routing.apply")); }));
  EXPECT_EQ(restarts(), 0u);

  press(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return top<app::ProxySettingsPage>() != nullptr; }));
  EXPECT_EQ(restarts(), 1u);
  EXPECT_TRUE(services().core().isRunning());
  // The restarted core routes by the remaining enabled rule only.
  const nlohmann::json config = coreConfiguration();
  const std::string rules = config["route"]["rules"].dump();
  EXPECT_EQ(rules.find("a.example"), std::string::npos) << rules;
  EXPECT_NE(rules.find("10.0.0.0/8"), std::string::npos) << rules;
  // Back on the settings page, the count follows without a pull.
  auto& settingsPage = *top<app::ProxySettingsPage>();
  EXPECT_TRUE(runUntil([&] { return settingsPage.ruleCount() == 1; }));

  // Leaving again with nothing pending restarts nothing.
  settle();
  clickNamed(tr("routing.title"));
  ASSERT_TRUE(runUntil([&] { return top<app::RoutingRulesPage>() != nullptr; }));
  settle();
  press(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return top<app::ProxySettingsPage>() != nullptr; }));
  advance(500ms);
  EXPECT_EQ(restarts(), 1u);
}

TEST_F(ProxyPagesTest, EditingAPackageRuleOffersSixKindsWithItsOwnLast) {
  storeRules(services().preferences(), {{"package_name", "org.demo", "", "proxy", true}});
  showPage(std::make_unique<app::RoutingRulesPage>(services()));
  auto& page = *top<app::RoutingRulesPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  tap("org.demo");
  const auto& editor = waitForSheet<app::RoutingRuleEditor>();
  EXPECT_EQ(editor.kinds().values(),
            (std::vector<std::string>{"domain", "domain_suffix", "domain_keyword", "ip_cidr",
                                      "process_name", "package_name"}));
  EXPECT_EQ(editor.kinds().chosen(), "package_name");
  EXPECT_TRUE(viewShows(tr("routing.pick_app")));
}

TEST(RuleValueEntriesTest, SplitsAtLineFeedsAndCommas) {
  EXPECT_EQ(app::RoutingRuleEditor::valueEntries("chrome\n firefox ,, \nslack,"),
            (std::vector<std::string>{"chrome", "firefox", "slack"}));
  EXPECT_TRUE(app::RoutingRuleEditor::valueEntries(" \n, ").empty());
}

// A support folder the preferences cannot be written to.
TEST_F(ProxyPagesTest, SaveThatFailsShowsTheErrorAndKeepsThePendingState) {
  app::Preferences unwritable(app::supportDirectory() + "/missing folder/preferences.json");
  app::AppServices broken(unwritable, app::SecretStore::instance());
  installStandinCore();
  finish(broken.core().connectWithNodes(kNodes, false));
  ASSERT_TRUE(broken.core().isRunning());
  showPage(std::make_unique<app::RoutingRulesPage>(broken));
  auto& page = *top<app::RoutingRulesPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  tap(tr("routing.add_title"));
  field(tr("routing.value")).set_text("example.org");
  tap(tr("common.save"));
  EXPECT_TRUE(runUntil([&] { return toastShows(tr("network.operation_failed")); }));
  // A running core would have made the change pending, had it been kept.
  EXPECT_FALSE(page.pendingApply());
  finish(broken.core().stop());
}

// ---- Chain proxies ---------------------------------------------------------

struct ProblemCase {
  const char* name;
  std::string proxyName, server, port;
  std::optional<std::string> problem;
};

void PrintTo(const ProblemCase& problemCase, std::ostream* out) { *out << problemCase.name; }

class ChainProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ChainProblemTest, RefusesWhatTheCoreCouldNotUse) {
  // Another entry is "office"; the candidates hold the automatic group, a
  // region group and two node tags.
  const std::vector<std::string> others{"office"};
  const std::vector<std::string> candidates{"自动选择（推荐）", "香港优选", "HK 01", "Tokyo"};
  const ProblemCase& c = GetParam();
  EXPECT_EQ(app::ChainProxyEditor::_problem(c.proxyName, c.server, c.port, others, candidates),
            c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ChainProblemTest,
    ::testing::Values(
        ProblemCase{"accepted", "home", "192.0.2.1", "1080", std::nullopt},
        ProblemCase{"ownNameKept", "home", "192.0.2.1", " 8080 ", std::nullopt},
        ProblemCase{"emptyName", "", "192.0.2.1", "1080", "chain.name_empty"},
        ProblemCase{"emptyServer", "home", "", "1080", "chain.server_empty"},
        ProblemCase{"portZero", "home", "192.0.2.1", "0", "chain.port_invalid"},
        ProblemCase{"portTooLarge", "home", "192.0.2.1", "65536", "chain.port_invalid"},
        ProblemCase{"portNotANumber", "home", "192.0.2.1", "abc", "chain.port_invalid"},
        ProblemCase{"portWithTrailingText", "home", "192.0.2.1", "80x", "chain.port_invalid"},
        ProblemCase{"nameOfAnotherEntry", "office", "192.0.2.1", "1080", "chain.name_dup"},
        ProblemCase{"nameOfANodeTag", "HK 01", "192.0.2.1", "1080", "chain.name_dup"},
        ProblemCase{"nameOfTheAutomaticGroup", "自动选择（推荐）", "192.0.2.1", "1080",
                    "chain.name_dup"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CandidatesCase {
  const char* name;
  std::vector<std::string> tags;
  std::vector<std::string> candidates;
};

void PrintTo(const CandidatesCase& candidatesCase, std::ostream* out) { *out << candidatesCase.name; }

class DetourCandidatesTest : public ProxyPagesTest,
                             public ::testing::WithParamInterface<CandidatesCase> {};

TEST_P(DetourCandidatesTest, OffersGroupsWithMembersThenTheNodes) {
  if (!GetParam().tags.empty()) services().preferences().setStringList("cached_node_tags", GetParam().tags);
  showPage(std::make_unique<app::ChainProxyPage>(services()));
  auto& page = *top<app::ChainProxyPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.detourCandidates(), GetParam().candidates);
}

INSTANTIATE_TEST_SUITE_P(
    CachedTags, DetourCandidatesTest,
    ::testing::Values(CandidatesCase{"noTags", {}, {"自动选择（推荐）"}},
                      CandidatesCase{"hongKongTag",
                                     {"HK 01", "Other"},
                                     {"自动选择（推荐）", "香港优选", "HK 01", "Other"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyPagesTest, StaleDetourShowsAndEditsAsTheAutomaticGroup) {
  services().preferences().setStringList("cached_node_tags", {"Tokyo"});
  runToEnd(app::ChainProxyStore::save({{"relay", "http", "192.0.2.9", 3128, "", "", "Gone 99", true}},
                                      services().preferences(), services().secrets()));
  showPage(std::make_unique<app::ChainProxyPage>(services()));
  auto& page = *top<app::ChainProxyPage>();
  ASSERT_TRUE(runUntil([&] { return !page.loading(); }));
  EXPECT_TRUE(contains(shownTexts(), tr("chain.via", "自动选择（推荐）")));
  tap("relay");
  EXPECT_EQ(waitForSheet<app::ChainProxyEditor>().detour(), "自动选择（推荐）");
}

// What the user adds on both pages reaches the core, and a chain proxy's
// password never reaches the preferences file.
TEST_F(ProxyPagesTest, RuleAndChainAddedThroughThePagesReachTheCore) {
  services().preferences().setStringList("cached_node_tags", {"HK 01", "Tokyo"});
  startCore();
  showPage(std::make_unique<app::ProxySettingsPage>(services(), "rule"));

  clickNamed(tr("routing.title"));
  ASSERT_TRUE(runUntil([&] { return top<app::RoutingRulesPage>() && !top<app::RoutingRulesPage>()->loading(); }));
  settle();
  tap(tr("routing.add_title"));
  field(tr("routing.value")).set_text("blocked.example");
  tap(tr("routing.action_block"));
  tap(tr("common.save"));
  ASSERT_TRUE(runUntil([&] { return top<app::RoutingRulesPage>()->pendingApply(); }));
  // Once the editor has slid away.
  ASSERT_TRUE(runUntil([&] { return !shell().sheets().showing(); }));
  advance(400ms);
  clickNamed(app::tr("common.back"));
  ASSERT_TRUE(runUntil([&] { return top<app::ProxySettingsPage>() != nullptr; }));
  settle();
  EXPECT_EQ(restarts(), 1u);

  clickNamed(tr("chain.title"));
  ASSERT_TRUE(runUntil([&] { return top<app::ChainProxyPage>() && !top<app::ChainProxyPage>()->loading(); }));
  settle();
  const std::string password = "chain-pass-" + std::to_string(getpid());
  tap(tr("chain.add_title"));
  field(tr("chain.name")).set_text("office");
  tap(tr("chain.type_http"));
  field(tr("chain.server")).set_text("192.0.2.7");
  field(tr("chain.port")).set_text("3128");
  field(tr("chain.password")).set_text(password);
  tap(tr("chain.detour"));
  tap("Tokyo");
  ASSERT_TRUE(runUntil([&] { return !viewShows("Tokyo"); }));
  tap(tr("common.save"));
  ASSERT_TRUE(runUntil([&] { return top<app::ChainProxyPage>()->pendingApply(); }));
  // Once the editor has slid away.
  ASSERT_TRUE(runUntil([&] { return !shell().sheets().showing(); }));
  advance(400ms);
  press(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return top<app::ProxySettingsPage>() != nullptr; }));
  settle();
  EXPECT_EQ(restarts(), 2u);

  const nlohmann::json config = coreConfiguration();
  ASSERT_TRUE(config.is_object());
  EXPECT_NE(config["route"]["rules"].dump().find("blocked.example"), std::string::npos)
      << config["route"]["rules"].dump();
  const auto& outbounds = config["outbounds"];
  const auto chain = std::find_if(outbounds.begin(), outbounds.end(),
                                  [](const nlohmann::json& o) { return o.value("tag", "") == "office"; });
  ASSERT_NE(chain, outbounds.end()) << outbounds.dump();
  EXPECT_EQ((*chain)["type"], "http");
  EXPECT_EQ((*chain)["server"], "192.0.2.7");
  EXPECT_EQ((*chain)["server_port"], 3128);
  EXPECT_EQ((*chain)["detour"], "Tokyo");
  EXPECT_EQ((*chain)["password"], password);

  finish(services().preferences().flush());
  std::ifstream file(services().preferences().path());
  std::stringstream stored;
  stored << file.rdbuf();
  EXPECT_NE(stored.str().find("office"), std::string::npos);
  EXPECT_EQ(stored.str().find(password), std::string::npos);
  EXPECT_EQ(runToEnd(app::SecretStore().lookup(app::ChainProxyStore::secretKeyFor("office"))), password);

  // Deleting the entry takes its password out of the secret store.
  clickNamed(tr("chain.title"));
  ASSERT_TRUE(runUntil([&] { return top<app::ChainProxyPage>() && !top<app::ChainProxyPage>()->loading(); }));
  settle();
  tap("office");
  tap(tr("chain.delete"));
  ASSERT_TRUE(runUntil([&] { return top<app::ChainProxyPage>()->proxies().empty() && top<app::ChainProxyPage>()->pendingApply(); }));
  EXPECT_EQ(runToEnd(app::SecretStore().lookup(app::ChainProxyStore::secretKeyFor("office"))), std::nullopt);
}

// ---- Application picker ----------------------------------------------------

TEST(AppPickerModelTest, InitialValuesNotOfferedComeFirstTicked) {
  app::AppPickerModel model({"not-running-app", "bash", " "});
  model.setFetched({{"bash", "bash", std::nullopt}, {"chrome", "chrome", std::nullopt}});
  ASSERT_EQ(model.entries().size(), 3u);
  EXPECT_EQ(model.entries()[0].packageName, "not-running-app");
  EXPECT_TRUE(model.selected("not-running-app"));
  EXPECT_TRUE(model.selected("bash"));
  EXPECT_FALSE(model.selected("chrome"));
}

TEST(AppPickerModelTest, RetickedValueMovesToTheEnd) {
  app::AppPickerModel model({"a", "b"});
  model.toggle("a");
  model.toggle("c");
  model.toggle("a");
  EXPECT_EQ(model.selectedValues(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(AppPickerModelTest, SearchIgnoresCaseOnLabelAndValue) {
  app::AppPickerModel model({});
  model.setFetched({{"chrome", "chrome", std::nullopt},
                    {"Files", "org.gnome.Nautilus", std::nullopt},
                    {"bash", "bash", std::nullopt}});
  const auto labels = [](const std::vector<app::PickableEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.label);
    return out;
  };
  EXPECT_EQ(labels(model.filtered("CHROME")), std::vector<std::string>{"chrome"});
  EXPECT_EQ(labels(model.filtered("nautilus")), std::vector<std::string>{"Files"});
  EXPECT_EQ(model.filtered("").size(), 3u);
  EXPECT_TRUE(model.filtered("zzz").empty());
}

class AppPickerSheetTest : public ProxyPagesTest {
 protected:
  // Opens the picker over a page and waits for its list.
  void open(std::vector<std::string> initial, bool installed) {
    showPage(std::make_unique<app::RoutingRulesPage>(services()));
    picked_ = std::make_unique<app::Task<std::optional<std::vector<std::string>>>>(
        app::showAppPickerSheet(*topScreen(), std::move(initial), installed));
    ASSERT_TRUE(runUntil([&] { return inSheet<app::AppPickerSheet>() && !inSheet<app::AppPickerSheet>()->loading(); }));
    advance(400ms);
  }
  std::optional<std::vector<std::string>> result() {
    EXPECT_TRUE(runUntil([&] { return picked_->done(); }));
    return testing_support::resultOf(*picked_);
  }
  std::unique_ptr<app::Task<std::optional<std::vector<std::string>>>> picked_;
};

TEST_F(AppPickerSheetTest, DoneReturnsTheTickedValuesInOrder) {
  open({"not-running-app"}, false);
  // The running test program is offered; the missing one at the top, ticked.
  EXPECT_EQ(inSheet<app::AppPickerSheet>()->model().entries().front().packageName, "not-running-app");
  EXPECT_TRUE(viewShows(tr("routing.picker_done", 1)));
  tap("not-running-app");
  EXPECT_TRUE(runUntil([&] { return viewShows(tr("routing.picker_done", 0)); }));
  tap("not-running-app");
  EXPECT_TRUE(runUntil([&] { return viewShows(tr("routing.picker_done", 1)); }));
  tap(tr("routing.picker_done", 1));
  EXPECT_EQ(result(), (std::vector<std::string>{"not-running-app"}));
}

TEST_F(AppPickerSheetTest, DoneWithNothingIsAnEmptyListAndCancelIsNothing) {
  open({}, true);
  // Nothing answers for installed applications on this desktop.
  EXPECT_TRUE(runUntil([&] { return contains(shownTextsInView(), tr("routing.picker_empty")); }));
  tap(tr("routing.picker_done", 0));
  EXPECT_EQ(result(), std::vector<std::string>{});

  open({"x"}, true);
  tap(tr("common.cancel"));
  EXPECT_EQ(result(), std::nullopt);
}

TEST_F(AppPickerSheetTest, SearchNarrowsTheList) {
  open({"chrome", "Zoom"}, true);
  auto& search = field(tr("routing.picker_search"));
  search.set_text("CHROME");
  EXPECT_TRUE(runUntil([&] { return viewShows("chrome") && !viewShows("Zoom"); }));
  search.set_text("no such program");
  EXPECT_TRUE(runUntil([&] { return !viewShows("chrome"); }));
}

}  // namespace
}  // namespace screen_test
