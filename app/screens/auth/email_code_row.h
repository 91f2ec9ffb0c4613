#pragma once
// The verification-code row of the registration and password-reset forms:
// the code field and a button that mails a code to the form's address, then
// counts down 60 seconds before it can send again.
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/kit/ios_style_input.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"

namespace app {

class PanelSession;

class EmailCodeRow : public Gtk::Box {
 public:
  // `address` is where the code goes; none while the form's e-mail field is
  // blank. `screen` is the form's lifetime: once it ends, answers and ticks
  // touch nothing.
  EmailCodeRow(PanelSession& panel, const Lifetime& screen,
               std::function<std::optional<std::string>()> address);
  ~EmailCodeRow() override;

  // The code as typed, trimmed.
  std::string code() const;
  // Seconds until another code may be sent; 0 when it may.
  int cooldown() const { return cooldown_; }
  IosStyleInput& input() { return input_; }
  AppButton& sendButton() { return send_; }

 private:
  void _sendCode();
  Task<void> send(std::string address);
  void startCooldown();
  void tick();
  void showCooldown();

  PanelSession& panel_;
  const Lifetime& screen_;
  std::function<std::optional<std::string>()> address_;
  Glib::RefPtr<Gtk::EntryBuffer> code_ = Gtk::EntryBuffer::create();
  IosStyleInput input_;
  AppButton send_;
  int cooldown_ = 0;
  Timer timer_;
};

}  // namespace app
