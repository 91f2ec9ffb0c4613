/*
 * Runs one-shot callbacks as GLib timeouts and picks the clock in force. schedule files each
 * source under a fresh id, and onTimeout or cancel takes it out again. GLib's destroy notify frees
 * the Pending record on either path.
 */
#include "app/runtime/clock.h"

#include <glib.h>

namespace app {

namespace {
Clock* installed = nullptr;
}

Clock& Clock::current() {
  static MainLoopClock mainLoop;
  return installed ? *installed : mainLoop;
}

void Clock::install(Clock* clock) { installed = clock; }

struct MainLoopClock::Pending {
  MainLoopClock* clock;
  TimerId id;
  std::function<void()> fire;
};

int MainLoopClock::onTimeout(void* data) {
  auto* p = static_cast<Pending*>(data);
  // Forgotten before the callback runs, so cancelling this id from inside it finds nothing and
  // G_SOURCE_REMOVE alone ends the source.
  p->clock->sources_.erase(p->id);
  auto fire = std::move(p->fire);
  fire();
  return G_SOURCE_REMOVE;
}

Clock::TimerId MainLoopClock::schedule(Duration delay, std::function<void()> fire) {
  TimerId id = next_++;
  auto* pending = new Pending{this, id, std::move(fire)};
  auto ms = delay.count() < 0 ? 0u : static_cast<guint>(delay.count());
  sources_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &MainLoopClock::onTimeout, pending,
                                    [](gpointer d) { delete static_cast<Pending*>(d); });
  return id;
}

void MainLoopClock::cancel(TimerId id) {
  auto it = sources_.find(id);
  if (it == sources_.end()) return;
  g_source_remove(it->second);
  sources_.erase(it);
}

}  // namespace app
