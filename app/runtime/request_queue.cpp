#include "app/runtime/request_queue.h"

#include <glib.h>

namespace app {

namespace {

// The next caller resumes from the loop, not inside the freeing one: a run
// of requests that fail at once would otherwise nest one in another.
gboolean resumeWaiter(gpointer data) {
  auto* waiter = static_cast<Deferred<>*>(data);
  waiter->resolve();
  delete waiter;
  return G_SOURCE_REMOVE;
}

}  // namespace

RequestQueue::RequestQueue(std::size_t width) : state_(std::make_shared<State>()) {
  state_->width = width == 0 ? 1 : width;
}

RequestQueue::Place::~Place() {
  if (!state_) return;
  if (state_->waiting.empty()) {
    --state_->held;
    return;
  }
  // The place passes straight to the first in line, so nobody overtakes it.
  auto* next = new Deferred<>(std::move(state_->waiting.front()));
  state_->waiting.pop_front();
  if (state_->urgent > 0) --state_->urgent;
  g_idle_add(&resumeWaiter, next);
}

Task<RequestQueue::Place> RequestQueue::enter(Order order) {
  std::shared_ptr<State> state = state_;
  if (state->held < state->width && state->waiting.empty()) {
    ++state->held;
    co_return Place(std::move(state));
  }
  Deferred<> turn;
  if (order == Order::front) {
    state->waiting.insert(state->waiting.begin() + static_cast<std::ptrdiff_t>(state->urgent), turn);
    ++state->urgent;
  } else {
    state->waiting.push_back(turn);
  }
  co_await turn;
  co_return Place(std::move(state));
}

}  // namespace app
