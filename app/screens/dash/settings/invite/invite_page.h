#pragma once
// The referral programme: the commission balance with transfer and
// withdrawal, four figures, the invite codes (copy, generate) and the
// latest commission records.
#include <string>

#include "app/models/invite_data.h"
#include "app/screens/dash/settings/invite/commission_sheet.h"
#include "app/screens/dash/settings/store/store_page.h"

namespace app {

class AppServices;

class InvitePage : public StorePage {
 public:
  explicit InvitePage(AppServices& services);

  const InviteData& data() const { return data_; }
  bool generating() const { return generating_; }

 protected:
  Task<void> load() override;
  void redraw() override { showData(); }

 private:
  void showData();
  Gtk::Widget& balanceCard();
  Gtk::Widget& statsGrid();
  Gtk::Widget& codeCard();
  Gtk::Widget& recordCard(const CommissionRecord& record);
  void withdraw();
  Task<void> _generate();
  Task<void> _openSheet(CommissionSheet::Kind kind);

  AppServices& services_;
  InviteData data_;
  bool generating_ = false;
  AppButton* generate_ = nullptr;
};

}  // namespace app
