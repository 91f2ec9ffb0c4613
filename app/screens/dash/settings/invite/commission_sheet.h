#pragma once
// The two sheets of the commission balance: moving it to the account
// balance (a whole number of yuan, at most the balance) and asking for a
// withdrawal (a method and an account; the staff pay the whole balance).
// Each starts fresh with the balance of the moment; it closes with true
// once the panel took the request.
#include <gtkmm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/store/text_tile.h"
#include "app/services/http/http_client.h"

namespace app {

class CommissionSheet : public Gtk::Box {
 public:
  enum class Kind { Transfer, Withdraw };

  // `methods`: the withdrawal methods (a withdrawal sheet only).
  CommissionSheet(Kind kind, HttpClient panel, std::int64_t balanceFen,
                  std::vector<std::string> methods, SheetHandle& handle);
  ~CommissionSheet() override;

  bool submitting() const { return submitting_; }
  IosStyleInput& field() { return field_; }
  const std::optional<std::string>& selectedMethod() const { return method_; }

 private:
  void submit();
  void selectMethod(std::size_t index);
  void update();
  Task<void> _send(std::string path, nlohmann::json body, std::string failureKey);

  const Kind kind_;
  HttpClient panel_;
  const std::int64_t balanceFen_;
  const std::vector<std::string> methods_;
  SheetHandle& handle_;
  Lifetime lifetime_;
  bool submitting_ = false;
  std::optional<std::string> method_;
  std::vector<TextTile*> tiles_;
  IosStyleInput field_;
  AppButton button_;
};

// Opens the sheet over the view holding `context`; true when the panel
// took the request.
Task<bool> showCommissionSheet(Gtk::Widget& context, CommissionSheet::Kind kind, HttpClient panel,
                               std::int64_t balanceFen, std::vector<std::string> methods = {});

}  // namespace app
