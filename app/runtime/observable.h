#pragma once
// A value that tells its listeners when it changes (the status text of the
// start-up screen, the theme mode).
#include <sigc++/sigc++.h>

#include <utility>

namespace app {

template <class T>
class Observable {
 public:
  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}

  const T& get() const { return value_; }
  // Listeners run only when the value really changes.
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    changed_.emit(value_);
  }
  sigc::signal<void(const T&)>& signal_changed() { return changed_; }

 private:
  T value_{};
  sigc::signal<void(const T&)> changed_;
};

}  // namespace app
