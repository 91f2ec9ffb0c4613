#pragma once
// Toasts: cards sliding in at the top of the view. Each toast is its own
// entry; a later one is drawn over an earlier one at the same place.
#include <gtkmm.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace app {

class ToastCard;

enum class ToastType { Success, Error, Info };

class ToastLayer {
 public:
  explicit ToastLayer(Gtk::Overlay& view);
  ~ToastLayer();

  void show(const std::string& message, ToastType type, std::chrono::milliseconds duration);
  // Toasts currently inserted (entering, visible or leaving).
  std::size_t count() const;

 private:
  bool place(Gtk::Widget* child, Gdk::Rectangle& allocation);
  void remove(ToastCard& card);

  Gtk::Overlay& view_;
  // Spans the view and lets the pointer through everywhere but on the cards.
  Gtk::Overlay layer_;
  std::vector<std::unique_ptr<ToastCard>> cards_;
};

}  // namespace app
