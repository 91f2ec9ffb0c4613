#pragma once
// A screen owns a Lifetime; its coroutines take a guard before their first
// wait and check it after every wait before touching the screen:
//
//   auto alive = lifetime_.guard();
//   auto data = co_await fetch();
//   if (!alive) co_return;
#include <memory>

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
  // Ends the lifetime before destruction (a screen being torn down).
  void end() { *alive_ = false; }
  bool alive() const { return *alive_; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
