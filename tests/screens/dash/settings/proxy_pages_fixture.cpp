#include "tests/screens/dash/settings/proxy_pages_fixture.h"

#include <fstream>
#include <sstream>

#include "app/platform/paths.h"
#include "app/platform/preferences.h"
#include "app/services/log/log_buffer.h"
#include "app/services/singbox/chain_proxy_store.h"
#include "app/services/singbox/routing_rule_store.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace screen_test {

using namespace std::chrono_literals;

namespace {

app::NodeRecord trojanNode(const std::string& name, int port) {
  return app::NodeRecord::fromJson(
      {{"protocol", "trojan"},
       {"name", name},
       {"address", "127.0.0.1"},
       {"port", port},
       {"rawConfig", {{"password", "pw"}, {"sni", "example.org"}, {"type", "tcp"}}}});
}

}  // namespace

const app::SharedNodeList ProxyPagesTest::kNodes = std::make_shared<const app::NodeList>(
    app::NodeList{trojanNode("HK 01", 20001), trojanNode("Tokyo", 20002)});

void ProxyPagesTest::SetUp() {
  ScreenHarness::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  app::Preferences& preferences = services().preferences();
  for (const char* key : {"allow_lan", app::RoutingRuleStore::kPreferenceKey,
                          app::ChainProxyStore::kPreferenceKey, "cached_node_tags"}) {
    preferences.remove(key);
  }
}

void ProxyPagesTest::startCore() {
  installStandinCore();
  finish(services().core().connectWithNodes(kNodes, false));
  ASSERT_TRUE(services().core().isRunning());
}

bool ProxyPagesTest::runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    testing_support::pumpFor(10ms);
    clock_.advance(100ms);
  }
  return true;
}

Gtk::Widget* ProxyPagesTest::findInView(const std::function<bool(Gtk::Widget&)>& match) {
  const auto found = testing_support::findWidgets(*view_, [&](Gtk::Widget& w) {
    return w.get_mapped() && match(w);
  });
  return found.empty() ? nullptr : found.back();
}

Gtk::Widget& ProxyPagesTest::inView(const Glib::ustring& name) {
  Gtk::Widget* found = nullptr;
  EXPECT_TRUE(runUntil([&] {
    found = findInView([&](Gtk::Widget& w) {
      if (dynamic_cast<Gtk::Label*>(&w)) return false;
      auto accessible = w.get_accessible();
      return accessible && accessible->get_name() == name;
    });
    return found != nullptr;
  })) << "nothing named \"" << name << "\" in the view";
  if (found == nullptr) throw std::runtime_error("no widget named " + name);
  return *found;
}

void ProxyPagesTest::tap(const Glib::ustring& name) {
  Gtk::Widget& target = inView(name);
  // Scrolled into view first, as a user scrolls a long sheet.
  for (Gtk::Widget* up = target.get_parent(); up != nullptr; up = up->get_parent()) {
    auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(up);
    if (scroller == nullptr || scroller->get_child() == nullptr) continue;
    // Positions within the scrolled content, not the visible part of it.
    Gtk::Widget* content = scroller->get_child();
    if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
    int x = 0, y = 0;
    if (content == nullptr || !target.translate_coordinates(*content, 0, 0, x, y)) continue;
    auto adjustment = scroller->get_vadjustment();
    const double bottom = y + target.get_allocated_height();
    if (y < adjustment->get_value()) adjustment->set_value(y);
    if (bottom > adjustment->get_value() + adjustment->get_page_size()) {
      adjustment->set_value(bottom - adjustment->get_page_size());
    }
  }
  advance(400ms);
  click(inView(name));
}

Gtk::Entry& ProxyPagesTest::field(const Glib::ustring& name) {
  auto* entry = dynamic_cast<Gtk::Entry*>(&inView(name));
  if (entry == nullptr) throw std::runtime_error(name + " is not a text field");
  return *entry;
}

bool ProxyPagesTest::viewShows(const Glib::ustring& name) {
  return findInView([&](Gtk::Widget& w) {
           if (dynamic_cast<Gtk::Label*>(&w)) return false;
           auto accessible = w.get_accessible();
           return accessible && accessible->get_name() == name;
         }) != nullptr;
}

std::vector<std::string> ProxyPagesTest::shownTextsInView() {
  std::vector<std::string> texts;
  for (Gtk::Widget* w : testing_support::findWidgets(*view_, [](Gtk::Widget& w) {
         return dynamic_cast<Gtk::Label*>(&w) && w.get_mapped();
       })) {
    texts.push_back(static_cast<Gtk::Label*>(w)->get_text());
  }
  return texts;
}

nlohmann::json ProxyPagesTest::coreConfiguration() {
  std::ifstream plain(app::supportDirectory() + "/config.json.tmp");
  std::stringstream text;
  text << plain.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

std::size_t ProxyPagesTest::restarts() {
  std::size_t count = 0;
  for (const app::LogEntry& entry : app::LogBuffer::instance().entries()) {
    if (entry.message.find("[SingboxService] restarted with fixed ports") != std::string::npos) ++count;
  }
  return count;
}

std::set<std::string> ProxyPagesTest::listeners(int port) {
  std::set<std::string> addresses;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, "%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.rfind(':');
      if (state == "0A" && local.substr(colon + 1) == wanted) addresses.insert(local.substr(0, colon));
    }
  }
  return addresses;
}

}  // namespace screen_test
