#pragma once
// Stand-ins for the host's window control and system proxy that write every
// call into one journal shared with the test's other stand-ins, so a test can
// compare the whole sequence the app made.
#include <string>
#include <vector>

#include "embedding/plugins.h"

namespace startup_test {

using Journal = std::vector<std::string>;

class RecordingWindow final : public embedding::WindowControl {
 public:
  explicit RecordingWindow(Journal& journal) : calls(journal) {}

  Journal& calls;
  bool visible = false;
  bool skipTaskbar = false;

  void ensureInitialized() override { calls.push_back("ensureInitialized"); }
  void waitUntilReadyToShow(const embedding::WindowOptions& options,
                            std::function<void()> ready) override;
  void setSize(embedding::Size size) override { calls.push_back("setSize " + text(size)); }
  // Answers an empty Size whatever setSize was given, so code that reads the size back does not
  // see its own change.
  embedding::Size size() const override { return {}; }
  // The coordinates are left out, so a test can see that the window was moved but not where to.
  void setPosition(double, double) override { calls.push_back("setPosition"); }
  void center() override { calls.push_back("center"); }
  void setMinimumSize(embedding::Size size) override {
    calls.push_back("setMinimumSize " + text(size));
  }
  void setMaximumSize(embedding::Size size) override {
    calls.push_back("setMaximumSize " + text(size));
  }
  void setMaximizable(bool on) override { calls.push_back(flag("setMaximizable", on)); }
  void setResizable(bool on) override { calls.push_back(flag("setResizable", on)); }
  void setTitle(const std::string& title) override { calls.push_back("setTitle " + title); }
  void setPreventClose(bool on) override {
    calls.push_back(flag("setPreventClose", on));
    preventClose_ = on;
  }
  void show() override;
  void hide() override;
  void focus() override { calls.push_back("focus"); }
  bool isVisible() const override { return visible; }
  void setSkipTaskbar(bool skip) override;
  int addListener(Listener listener) override;
  void removeListener(int id) override;

  // What the close button does when close interception is on.
  void pressCloseButton();
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  static std::string text(embedding::Size size);
  // Gives for example "setResizable off" for setResizable(false).
  static std::string flag(const char* name, bool on) {
    return std::string(name) + (on ? " on" : " off");
  }
  bool preventClose_ = false;
  std::vector<std::pair<int, Listener>> listeners_;
  // Ids only count up, so the id of a removed listener is not handed out again and cannot remove a
  // later one.
  int nextId_ = 1;
};

class RecordingProxy final : public embedding::SystemProxy {
 public:
  explicit RecordingProxy(Journal& journal) : journal_(journal) {}

  // Setting this to false plays a failed clearing; the call is still journaled.
  bool clears = true;  // what clearProxy answers

  void setProxy(const std::string& host, int port, Done done) override;
  void clearProxy(Done done) override;

 private:
  Journal& journal_;
};

}  // namespace startup_test
