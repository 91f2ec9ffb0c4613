#pragma once
// The frame of the sign-in, registration and password-reset screens: an
// optional top bar with a back arrow, a scrolling body with the title, the
// subtitle and the form's fields centred in the screen's height, and a
// full-width submit button at the bottom.
//
// The column stays centred: forms move up for an on-screen keyboard, and a
// desktop window has none (typing goes through a physical keyboard).
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/view_height.h"

namespace app {

class AuthFormLayout : public Gtk::Box {
 public:
  using Callback = std::function<void()>;

  // `children` are managed widgets placed below the subtitle. With `onBack`
  // the top bar is shown and its back arrow calls it; the screen decides
  // what going back means (usually popping itself).
  AuthFormLayout(const Glib::ustring& title, const Glib::ustring& subtitle,
                 const std::vector<Gtk::Widget*>& children, const Glib::ustring& buttonText,
                 Callback onSubmit, Callback onBack = nullptr, bool loading = false);
  ~AuthFormLayout() override;

  // While loading the button shows a spinner and ignores presses.
  void setLoading(bool loading);
  bool loading() const { return loading_; }

  AppButton& submitButton() { return button_; }
  // The height the column is centred in: the screen's height less the top
  // bar (56, when shown) and 120.
  int columnMinimumHeight() const { return columnMinimum_; }

 private:
  void fitColumn(int viewHeight);
  void onButtonClicked();

  Callback onSubmit_;
  bool hasTopBar_;
  bool loading_ = false;
  int columnMinimum_ = 0;

  Gtk::Box topBar_;
  std::unique_ptr<Icon> backIcon_;
  std::unique_ptr<Pressable> back_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box columnArea_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_, subtitle_;
  AppButton button_;
  ViewHeight viewHeight_;
};

}  // namespace app
