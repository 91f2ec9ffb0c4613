#pragma once
// Modal bottom sheets: a dimmed scrim and a panel sliding up from the bottom
// with rounded top corners. The opener awaits the value the sheet closes
// with; a tap on the scrim or Escape closes it without one.
#include <gtkmm.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/components/shell/shell.h"
#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

class SheetControl;
class SheetEntry;

// Handed to the code that builds a sheet, to close it.
class SheetHandle {
 public:
  virtual ~SheetHandle() = default;
  virtual void close(std::any result = {}) = 0;
  // False once the sheet is closing or gone (check after every wait).
  virtual bool open() const = 0;
  // The control that gets the keyboard focus when the sheet opens (a
  // form's first field, the chosen row of a list); without one, the
  // sheet's first control gets it.
  virtual void focusOnOpen(Gtk::Widget& widget) = 0;
};

using SheetBuilder = std::function<std::unique_ptr<Gtk::Widget>(SheetHandle&)>;

class SheetLayer {
 public:
  explicit SheetLayer(Gtk::Overlay& view);
  ~SheetLayer();

  // Completes with the close value, or an empty std::any when dismissed.
  Task<std::any> show(SheetBuilder builder);
  bool showing() const;
  // Closes the top sheet without a value (Escape).
  void dismissTop();

 private:
  Deferred<std::any> open(SheetBuilder builder);
  bool place(Gtk::Widget* child, Gdk::Rectangle& allocation);
  void finish(SheetEntry& entry);
  bool keepFocusInside(Gtk::DirectionType direction);

  Gtk::Overlay& view_;
  Gtk::Overlay layer_;
  // Every handle given out, kept while the view lives: code of a sheet may
  // ask its handle whether it is open long after the sheet went. A few
  // bytes per sheet opened.
  std::vector<std::unique_ptr<SheetControl>> controls_;
  std::vector<std::unique_ptr<SheetEntry>> entries_;  // bottom to top
};

// Opens a sheet over the view holding `context`; the value is taken as T.
// A dismissed sheet, or one closed with a value of another type, gives none.
template <class T>
Task<std::optional<T>> showAppBottomSheet(Gtk::Widget& context, SheetBuilder builder) {
  Task<std::any> shown = Shell::of(context).sheets().show(std::move(builder));
  std::any value = co_await shown;
  if (auto* typed = std::any_cast<T>(&value)) co_return std::move(*typed);
  co_return std::nullopt;
}

}  // namespace app
