#pragma once
// The await rule. A coroutine may outlive the object that started it (a
// screen that was closed, a service torn down in a test). So every
// coroutine member:
//   1. takes a guard before its first wait,
//   2. names each task before awaiting it (no temporaries in co_await),
//   3. after every co_await checks the guard before touching a member:
//
//   Task<void> Page::load() {
//     const auto alive = lifetime_.guard();
//     Task<HttpResponse> asking = panel_.client().get("user/info");
//     const HttpResponse response = co_await asking;
//     if (!alive) co_return;   // the page is gone: touch nothing
//     title_ = textOf(*response.json, "email");
//   }
//
// Long waits (an authorisation prompt, a core stop, HTTP) take
// `lifetime_.cancellable()`: ending the lifetime cancels them, so they end
// with their owner instead of running on for nobody. Declare the Lifetime as
// the owner's last member (or end() it first in the destructor), so it ends
// before the members its coroutines touch are destroyed.
#include <gio/gio.h>

#include <memory>

#include "app/runtime/glib_ptr.h"

namespace app {

class Lifetime {
 public:
  class Guard {
   public:
    explicit operator bool() const noexcept { return alive_ && *alive_; }

   private:
    friend class Lifetime;
    explicit Guard(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<const bool> alive_;
  };

  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  ~Lifetime() { end(); }

  Guard guard() const { return Guard(alive_); }
  // Ends the lifetime before destruction (a screen being torn down) and
  // cancels the waits started with cancellable().
  void end() {
    *alive_ = false;
    if (cancellable_) g_cancellable_cancel(cancellable_.get());
  }
  bool alive() const { return *alive_; }
  // Ends the current lifetime and begins a fresh one: an owner that lives on
  // but must drop everything it had started (a service at sign-out).
  void renew() {
    end();
    alive_ = std::make_shared<bool>(true);
    cancellable_.reset();
  }

  // Cancelled when the lifetime ends; already cancelled after that.
  GCancellable* cancellable() const {
    if (!cancellable_) {
      cancellable_.reset(g_cancellable_new());
      if (!*alive_) g_cancellable_cancel(cancellable_.get());
    }
    return cancellable_.get();
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  mutable GObjectPtr<GCancellable> cancellable_;
};

}  // namespace app
