#pragma once
// The gift-card sheet: a code field and a redeem button. The panel's answer
// becomes the success notice; its known refusals are translated, others are
// shown as the panel words them.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

// XBoard redeems at "user/gift-card/redeem" and lists the rewards; V2Board
// and XiaoV2Board at "user/redeemgiftcard" with one reward.
enum class GiftCardDialect { XBoard, Xiao };

// The dialect of this build's panel ("backend_type").
GiftCardDialect buildGiftCardDialect();

class RedeemSheet : public Gtk::Box {
 public:
  RedeemSheet(HttpClient panel, GiftCardDialect dialect, std::function<void()> onDone,
              SheetHandle& handle);
  ~RedeemSheet() override;

  bool submitting() const { return submitting_; }
  IosStyleInput& codeInput() { return code_; }

 private:
  void submit();
  void update();
  Task<void> _redeem(std::string code);

  HttpClient panel_;
  GiftCardDialect dialect_;
  std::function<void()> onDone_;
  SheetHandle& handle_;
  Lifetime lifetime_;
  bool submitting_ = false;
  Gtk::Label title_, subtitle_;
  IosStyleInput code_;
  AppButton button_;
};

// Opens the sheet over the view holding `context`; `onDone` runs after a
// card was redeemed (the caller reloads the account). Completes when the
// sheet has closed.
Task<void> showRedeemSheet(Gtk::Widget& context, HttpClient panel, std::function<void()> onDone,
                           GiftCardDialect dialect = buildGiftCardDialect());

}  // namespace app
