#pragma once
// A bounded line for requests to one peer: at most `width` hold a place at
// a time, the rest wait in order. A request takes its place before it
// starts, so its own time-out runs from its real start, never from the time
// it spent waiting; a burst of thousands then costs the peer no more than
// `width` at once.
//
//   Task<RequestQueue::Place> entering = queue.enter();
//   const RequestQueue::Place place = co_await entering;
//   ... the request; the place frees itself when `place` goes ...
#include <cstddef>
#include <deque>
#include <memory>

#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

class RequestQueue {
  struct State {
    std::size_t width;
    std::size_t held = 0;
    std::deque<Deferred<>> waiting;
    // The first `urgent` of `waiting` came with Order::front.
    std::size_t urgent = 0;
  };

 public:
  // Where a newcomer waits: at the back (background work) or at the front
  // (what the user asked for just now, ahead of a burst already waiting,
  // behind what the user asked for before).
  enum class Order { back, front };

  // A held place; movable, freed when destroyed.
  class Place {
   public:
    Place(Place&& other) noexcept : state_(std::move(other.state_)) {}
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

   private:
    friend class RequestQueue;
    explicit Place(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  explicit RequestQueue(std::size_t width);
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  // Completes once a place is free for this caller.
  Task<Place> enter(Order order = Order::back);

  std::size_t width() const { return state_->width; }
  std::size_t held() const { return state_->held; }
  std::size_t waiting() const { return state_->waiting.size(); }

 private:
  // Shared with the places, so a place may outlive the queue.
  std::shared_ptr<State> state_;
};

}  // namespace app
