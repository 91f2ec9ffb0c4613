#pragma once
// What assistive tools (Orca, AT-SPI test drivers) see of the kit's own
// controls that GTK does not know as buttons: the accessible GTK gives the
// widget's kind, plus what a GtkButton offers on top: one "click" action that
// activates it, and the states its owner sets (checked, selected, busy) or
// that follow from it (insensitive while it takes no taps). Name and
// description are read from the control each time they are asked for, so
// they follow its labels and the interface language.
#include <gtkmm.h>

#include <optional>

namespace app {

class AccessibleFace {
 public:
  virtual ~AccessibleFace() = default;

  virtual Glib::ustring accessibleName() = 0;
  virtual Glib::ustring accessibleDescription() = 0;
  // None: not checkable (not selectable).
  virtual std::optional<bool> checked() const = 0;
  virtual std::optional<bool> selected() const = 0;
  virtual bool busy() const = 0;
  // Takes its action now.
  virtual bool active() const = 0;
  // The action, as Enter on it; false (nothing happens) while inactive.
  virtual bool tapByKey() = 0;
};

// Makes the accessible of `widget` the one that reads its AccessibleFace.
// `widget` must be of a GType of its own (a gtkmm custom type name): the
// accessible type goes on its class. `gtkAccessible` is the accessible type
// GTK gives that kind of widget (GTK_TYPE_CONTAINER_ACCESSIBLE …). Call it
// before anything asks for the widget's accessible.
void installFaceAccessible(GtkWidget* widget, GType gtkAccessible);

// Tells assistive tools that a state changed (their caches keep states).
void notifyAccessibleState(Gtk::Widget& widget, AtkStateType state, bool on);
// … that the name or the description changed.
void notifyAccessibleText(Gtk::Widget& widget, const char* property);

}  // namespace app
