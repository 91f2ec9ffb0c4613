#pragma once
// The proxy settings pages in the app's window, with the stand-in core for
// the cases that need one running, and the user's own stored settings
// cleared before each case.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/services/singbox/node_record.h"
#include "tests/screens/screen_harness.h"

namespace screen_test {

class ProxyPagesTest : public ScreenHarness {
 protected:
  void SetUp() override;

  // Starts the stand-in core for two nodes, as the home screen would.
  void startCore();
  // Runs the loop and the manual clock (in 100 ms steps) until `done`.
  bool runUntil(const std::function<bool()>& done);
  // A control anywhere in the view (pages and sheets) by accessible name;
  // the topmost when several match.
  Gtk::Widget& inView(const Glib::ustring& name);
  bool viewShows(const Glib::ustring& name);
  // Clicks the control named `name` anywhere in the view once the sheet or
  // page it is on has slid into place.
  void tap(const Glib::ustring& name);
  // The text field named `name` anywhere in the view.
  Gtk::Entry& field(const Glib::ustring& name);
  // Texts of the mapped labels anywhere in the view.
  std::vector<std::string> shownTextsInView();
  template <class T>
  T* inSheet() {
    return dynamic_cast<T*>(findInView([](Gtk::Widget& w) { return dynamic_cast<T*>(&w) != nullptr; }));
  }
  // Waits until an open sheet holds a T.
  template <class T>
  T& waitForSheet() {
    EXPECT_TRUE(runUntil([this] { return inSheet<T>() != nullptr && inSheet<T>()->get_mapped(); }));
    return *inSheet<T>();
  }
  // The configuration the running core was started with, as it read it.
  nlohmann::json coreConfiguration();
  // How many times the core was restarted on its ports so far.
  std::size_t restarts();
  // The local addresses (hex, as the kernel lists them) listening on TCP
  // `port`.
  static std::set<std::string> listeners(int port);

  static const app::SharedNodeList kNodes;

 private:
  Gtk::Widget* findInView(const std::function<bool(Gtk::Widget&)>& match);
};

}  // namespace screen_test
