#include "app/components/shell/app_toast.h"

#include <stdexcept>

#include "app/components/shell/shell.h"
#include "app/components/shell/toast_layer.h"

namespace app {

namespace {

using std::chrono::milliseconds;

void showOver(Gtk::Widget& context, const std::string& message, ToastType type,
              milliseconds duration) {
  try {
    Shell::of(context).toasts().show(message, type, duration);
  } catch (const std::logic_error& e) {
    // A screen that was taken away while its request ran has nowhere to
    // show the notice; that is no reason to fail the caller.
    g_warning("[Toast] not shown (%s): %s", e.what(), message.c_str());
  }
}

}  // namespace

void AppToast::success(Gtk::Widget& context, const std::string& message) {
  showOver(context, message, ToastType::Success, milliseconds(3000));
}

void AppToast::info(Gtk::Widget& context, const std::string& message) {
  showOver(context, message, ToastType::Info, milliseconds(3000));
}

void AppToast::error(Gtk::Widget& context, const std::string& message) {
  showOver(context, message, ToastType::Error, milliseconds(4000));
}

}  // namespace app
