#pragma once
// Deferred<T>: a value that arrives later, set by a callback and awaited by a
// coroutine. Copies share one state, so a callback can hold it safely after
// the awaiting side has moved on.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace app {

template <class T = void>
class Deferred {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
  };

 public:
  Deferred() : s_(std::make_shared<State>()) {}

  bool settled() const { return s_->value.has_value() || s_->error; }

  // The first outcome wins; later ones are ignored.
  template <class... U>
  void resolve(U&&... v) {
    if (settled()) return;
    s_->value.emplace(std::forward<U>(v)...);
    wake();
  }
  void reject(std::exception_ptr error) {
    if (settled()) return;
    s_->error = error ? error : std::make_exception_ptr(std::runtime_error("rejected"));
    wake();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> s) : s_(std::move(s)) {}
    bool await_ready() const noexcept { return s_->value.has_value() || s_->error; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { s_->waiter = h; }
    T await_resume() const {
      if (s_->error) std::rethrow_exception(s_->error);
      if constexpr (!std::is_void_v<T>) return std::move(*s_->value);
    }

   private:
    std::shared_ptr<State> s_;
  };

  Awaiter operator co_await() const { return Awaiter(s_); }

 private:
  void wake() {
    // Keep the state alive while the waiter runs: it may drop its last copy.
    auto keep = s_;
    if (auto h = std::exchange(keep->waiter, {})) h.resume();
  }

  std::shared_ptr<State> s_;
};

}  // namespace app
