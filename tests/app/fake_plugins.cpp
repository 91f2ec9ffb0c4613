#include "tests/app/fake_plugins.h"

#include <glib.h>

#include <algorithm>

namespace startup_test {

void RecordingWindow::waitUntilReadyToShow(const embedding::WindowOptions& options,
                                           std::function<void()> ready) {
  std::string call = "waitUntilReadyToShow";
  if (options.size) call += " " + text(*options.size);
  if (options.center) call += " centred";
  if (options.title) call += " \"" + *options.title + "\"";
  if (options.normalTitleBar) call += " normal";
  calls.push_back(call);
  // Like the host: the answer comes from the main loop.
  auto* callback = new std::function<void()>(std::move(ready));
  // The callback must outlive this call, so it lives on the heap. GLib calls the last function
  // when the source is removed, which frees it even if it never ran.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      callback, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void RecordingWindow::show() {
  calls.push_back("show");
  visible = true;
}

void RecordingWindow::hide() {
  calls.push_back("hide");
  visible = false;
}

void RecordingWindow::setSkipTaskbar(bool skip) {
  calls.push_back(flag("setSkipTaskbar", skip));
  skipTaskbar = skip;
}

int RecordingWindow::addListener(Listener listener) {
  calls.push_back("addListener");
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void RecordingWindow::removeListener(int id) {
  calls.push_back("removeListener");
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RecordingWindow::pressCloseButton() {
  if (!preventClose_) {
    visible = false;  // the window would be destroyed
    return;
  }
  // Looping over a copy lets a listener add or remove listeners, itself included, without
  // invalidating the iteration.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(Event::Close);
}

std::string RecordingWindow::text(embedding::Size size) {
  // Fractions are cut off, not rounded.
  return std::to_string(static_cast<int>(size.width)) + "x" +
         std::to_string(static_cast<int>(size.height));
}

void RecordingProxy::setProxy(const std::string& host, int port, Done done) {
  journal_.push_back("setProxy " + host + ":" + std::to_string(port));
  done(true);
}

void RecordingProxy::clearProxy(Done done) {
  journal_.push_back("clearProxy");
  done(clears);
}

}  // namespace startup_test
