#include "tests/screens/dash/settings/settings_fixture.h"

#include <algorithm>

#include "app/components/shell/sheet_layer.h"
#include "app/platform/preferences.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace settings_test {

using testing_support::pumpUntil;

SettingsScreen::SettingsScreen(app::AppServices& services, app::SettingsRows rows)
    : page(services, std::move(rows)) {
  pack_start(page, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

app::SettingsRows demoRows() {
  app::SettingsRows rows;
  rows.backendType = "XiaoV2Board";
  rows.trafficLog = true;
  rows.tickets = true;
  rows.websiteUrl = "https://example.com";
  return rows;
}

void SettingsFixture::SetUp() {
  ScreenHarness::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  app::Preferences::instance().remove("clash_mode");
  signInDemoAccount();
}

void SettingsFixture::TearDown() {
  ScreenHarness::TearDown();
  app::Preferences::instance().remove("clash_mode");
}

app::SettingsPage& SettingsFixture::open(app::SettingsRows rows) {
  showPage(std::make_unique<SettingsScreen>(services(), std::move(rows)));
  EXPECT_TRUE(pumpUntil([&] { return !page().loading(); })) << "the account load never ended";
  testing_support::pumpFor(std::chrono::milliseconds(50));
  return page();
}

void SettingsFixture::tap(Gtk::Widget& target) {
  app::PullToRefreshList& list = page().list();
  int x = 0, y = 0;
  if (target.translate_coordinates(list.content(), 0, 0, x, y)) {
    const Glib::RefPtr<Gtk::Adjustment> scroll = list.get_vadjustment();
    const double top = std::clamp<double>(y - scroll->get_page_size() / 3, scroll->get_lower(),
                                          scroll->get_upper() - scroll->get_page_size());
    scroll->set_value(top);
    testing_support::pumpFor(std::chrono::milliseconds(100));

  }
  click(target);
}

Gtk::Widget* SettingsFixture::findInView(const Glib::ustring& name) {
  const auto found = testing_support::findWidgets(shell().view(), [&](Gtk::Widget& w) {
    if (!w.get_mapped() || dynamic_cast<Gtk::Label*>(&w)) return false;
    auto accessible = w.get_accessible();
    return accessible && accessible->get_name() == name;
  });
  return found.empty() ? nullptr : found.back();
}

void SettingsFixture::clickInView(const Glib::ustring& name) {
  Gtk::Widget* target = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (target = findInView(name)) != nullptr; })) << "nothing named " << name;
  click(*target);
}

bool SettingsFixture::sheetShowing() {
  return shell().sheets().showing();
}

int SettingsFixture::requestsTo(const std::string& path) {
  return static_cast<int>(std::count_if(panel.received().begin(), panel.received().end(),
                                        [&](const auto& r) { return r.path == path; }));
}

std::string SettingsFixture::lastBodyTo(const std::string& path) {
  for (auto it = panel.received().rbegin(); it != panel.received().rend(); ++it) {
    if (it->path == path) return it->body;
  }
  return "";
}

bool SettingsFixture::shows(const std::string& text) {
  const auto texts = shownTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace settings_test
