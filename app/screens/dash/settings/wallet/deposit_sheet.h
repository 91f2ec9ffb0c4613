#pragma once
// The balance top-up sheet: an amount of 1 to 1000 whole yuan (typed or
// picked from the presets), then a panel order of the period "deposit" and
// its payment, as the buy sheet does for a plan.
#include <gtkmm.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/components/kit/ios_style_input.h"
#include "app/runtime/task.h"
#include "app/screens/dash/purchase/order_step.h"
#include "app/screens/dash/purchase/selling_sheet_frame.h"
#include "app/screens/dash/settings/store/text_tile.h"
#include "app/screens/tinted_box.h"

namespace app {

struct DepositState : OrderPayment {
  static constexpr std::array<std::int64_t, 6> kPresets = {10, 30, 50, 100, 200, 500};
  static constexpr std::int64_t kMaxYuan = 1000;
  static constexpr int kMaxDigits = 4;

  std::string amountText;

  // The field's whole yuan; 0 when it holds no number.
  std::int64_t amount() const;
  std::int64_t amountFen() const { return amount() * 100; }
  bool amountAllowed() const { return amount() >= 1 && amount() <= kMaxYuan; }
};

class DepositAmountStep : public Gtk::Box {
 public:
  DepositAmountStep(const DepositState& state, std::function<void(const std::string&)> setAmount);

  void update();
  IosStyleInput& amountInput() { return input_; }

 private:
  void pickPreset(std::int64_t yuan);

  const DepositState& state_;
  std::function<void(const std::string&)> setAmount_;
  Gtk::FlowBox chips_;
  std::vector<TextTile*> chipList_;
  Gtk::Box field_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label currency_;
  IosStyleInput input_;
  TintedBox costs_;
};

class DepositSheet : public SellingSheetFrame {
 public:
  DepositSheet(HttpClient panel, std::function<void()> onDone, SheetHandle& handle);

  const DepositState& state() const { return state_; }
  DepositAmountStep& amountStep() { return amountStep_; }

 private:
  void refresh() override;
  void submit() override;
  void pay() override;
  static void depositCosts(const OrderPayment& state, Gtk::Box& rows);

  DepositState state_;
  std::function<void()> onDone_;
  DepositAmountStep amountStep_;
  OrderStep orderStep_;
};

// Opens the sheet over the view holding `context`; `onDone` runs once the
// top-up is paid (the caller reloads the account). Completes when the
// sheet has closed.
Task<void> showDepositSheet(Gtk::Widget& context, HttpClient panel, std::function<void()> onDone);

}  // namespace app
