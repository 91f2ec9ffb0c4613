#pragma once
// The application picker: a sheet in which the user ticks programs for a
// process rule (the programs running now) or a package rule (the installed
// applications), searching by name.
#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/components/kit/field_hint.h"
#include "app/components/kit/icon.h"
#include "app/components/shell/sheet_layer.h"
#include "app/platform/localization.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/settings/proxy/app_picker_model.h"

namespace app {

// The ticked values in the order they were ticked; none when cancelled or
// dismissed.
Task<std::optional<std::vector<std::string>>> showAppPickerSheet(
    Gtk::Widget& context, std::vector<std::string> initialValues, bool installed);

class AppPickerSheet : public Gtk::Box {
 public:
  AppPickerSheet(SheetHandle& handle, std::vector<std::string> initialValues, bool installed);

  const AppPickerModel& model() const { return model_; }
  bool loading() const { return loading_; }

 private:
  Task<void> load();
  void showList();
  void showCount();

  SheetHandle& handle_;
  bool installed_;
  AppPickerModel model_;
  bool loading_ = true;

  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label title_, count_;
  Gtk::Box searchBox_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Icon searchIcon_{"search", 20};
  Gtk::Entry search_;
  FieldHint searchField_{search_, tr("routing.picker_search")};
  Gtk::Stack faces_;
  ActivitySpinner spinner_{14};
  Gtk::Label empty_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL, 12};
  AppButton cancel_, done_;
  Lifetime lifetime_;
};

}  // namespace app
