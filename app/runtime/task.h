#pragma once
// Task<T>: an eagerly started coroutine on the GLib main loop.
//
// `co_await task` gives its value or rethrows its error. A Task dropped before
// it finishes is detached: its frame runs on and frees itself at the end, and
// an error it ends with is reported instead of being lost.
//
// The await rule (lifetime.h has the whole of it): name the task, await it,
// then check the owner's guard before touching a member.
//
//   const auto alive = lifetime_.guard();
//   Task<NodeList> fetching = fetchNodes(url);
//   NodeList nodes = co_await fetching;
//   if (!alive) co_return;
//   nodes_ = std::move(nodes);
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace app {

// Where errors of detached tasks go; the app points this at its logger.
using DetachedErrorReporter = std::function<void(const std::string&)>;
void setDetachedErrorReporter(DetachedErrorReporter reporter);
void reportDetachedError(std::exception_ptr error);

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;  // the Task is gone: the frame frees itself at the end
  bool observed = false;  // an awaiter has taken the outcome

  struct FinalAwaiter {
    FinalAwaiter() noexcept {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      PromiseBase& p = self.promise();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        if (p.error) reportDetachedError(p.error);
        self.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  std::suspend_never initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  void rethrowIfFailed() {
    observed = true;
    if (error) std::rethrow_exception(error);
  }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    rethrowIfFailed();
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object();
  void return_void() noexcept {}
  void take() { rethrowIfFailed(); }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  class Awaiter {
   public:
    explicit Awaiter(Handle h) : h_(h) {}
    bool await_ready() const noexcept { return h_.done(); }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept {
      h_.promise().continuation = waiter;
    }
    T await_resume() const { return h_.promise().take(); }

   private:
    Handle h_;
  };

  Awaiter operator co_await() const& { return Awaiter(h_); }
  Awaiter operator co_await() const&& { return Awaiter(h_); }

 private:
  void release() {
    if (!h_) return;
    auto& p = h_.promise();
    if (h_.done()) {
      if (p.error && !p.observed) reportDetachedError(p.error);
      h_.destroy();
    } else {
      p.detached = true;
    }
    h_ = {};
  }

  Handle h_;
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() {
  return Task<T>(Task<T>::Handle::from_promise(*this));
}
inline Task<void> detail::Promise<void>::get_return_object() {
  return Task<void>(Task<void>::Handle::from_promise(*this));
}

// Lets a task run on without anyone awaiting it; its errors are reported.
template <class T>
void detach(Task<T>&& task) {
  Task<T> dropped = std::move(task);
}

}  // namespace app
