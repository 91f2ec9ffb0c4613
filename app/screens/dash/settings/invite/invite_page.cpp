#include "app/screens/dash/settings/invite/invite_page.h"

#include <exception>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/app_toast.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/models/order_record.h"
#include "app/platform/clipboard.h"
#include "app/platform/localization.h"
#include "app/runtime/when_all.h"
#include "app/screens/dash/purchase/buy_sheet_rows.h"
#include "app/screens/dash/settings/store/order_look.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/request.h"

namespace app {

namespace {

nlohmann::json dataOf(const HttpResponse& response) {
  return extractData(response).value_or(nullptr);
}

Gtk::Label& tabular(Gtk::Label& label) {
  Pango::AttrList attributes = label.get_attributes();
  auto digits = Pango::Attribute::create_attr_font_features("tnum");
  attributes.insert(digits);
  label.set_attributes(attributes);
  return label;
}

}  // namespace

InvitePage::InvitePage(AppServices& services) : StorePage("invite.title"), services_(services) {
  rows().set_spacing(12);
}

Task<void> InvitePage::load() {
  const Lifetime::Guard alive = lifetime().guard();
  HttpClient panel = services_.panel().client();
  // The three run side by side; the first failure fails the load.
  Task<HttpResponse> invites = panel.get("user/invite/fetch");
  Task<HttpResponse> details = panel.get("user/invite/details?current=1&page_size=50");
  Task<HttpResponse> config = panel.get("user/comm/config");
  std::vector<Task<HttpResponse>> all;
  all.push_back(std::move(invites));
  all.push_back(std::move(details));
  all.push_back(std::move(config));
  Task<std::vector<HttpResponse>> waiting = whenAll(std::move(all));
  const std::vector<HttpResponse> answers = co_await waiting;
  if (!alive) co_return;
  data_ = InviteData::fromJson(dataOf(answers[0]), dataOf(answers[1]), dataOf(answers[2]));
  showData();
}

void InvitePage::showData() {
  Gtk::Box& page = rows();
  for (Gtk::Widget* row : page.get_children()) page.remove(*row);
  generate_ = nullptr;
  page.pack_start(balanceCard(), Gtk::PACK_SHRINK);
  page.pack_start(statsGrid(), Gtk::PACK_SHRINK);
  page.pack_start(codeCard(), Gtk::PACK_SHRINK);
  if (data_.records.empty()) return;
  page.pack_start(sectionLabel(tr("invite.commission_detail")), Gtk::PACK_SHRINK);
  for (const CommissionRecord& record : data_.records) {
    page.pack_start(recordCard(record), Gtk::PACK_SHRINK);
  }
}

Gtk::Widget& InvitePage::balanceCard() {
  auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto& label = *Gtk::make_managed<Gtk::Label>(tr("invite.commission_balance"));
  label.set_xalign(0);
  label.get_style_context()->add_class("oc-muted");
  setTextStyle(label, 13);
  auto& balance = *Gtk::make_managed<Gtk::Label>(formatPriceTwoDecimals(data_.commissionBalance()));
  balance.set_xalign(0);
  setTextStyle(balance, 30, Pango::WEIGHT_BOLD, Theme::instance().scheme().primary);
  auto& buttons = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons.set_homogeneous(true);
  buttons.set_margin_top(10);
  auto& transfer = *Gtk::make_managed<AppButton>(tr("invite.transfer"), AppButton::Kind::Outlined);
  auto& withdrawal = *Gtk::make_managed<AppButton>(tr("invite.withdraw"));
  for (AppButton* button : {&transfer, &withdrawal}) button->set_size_request(-1, 44);
  transfer.signal_clicked().connect(
      [this] { detach(_openSheet(CommissionSheet::Kind::Transfer)); });
  withdrawal.signal_clicked().connect([this] { withdraw(); });
  buttons.pack_start(transfer);
  buttons.pack_start(withdrawal);
  column.pack_start(label, Gtk::PACK_SHRINK);
  column.pack_start(balance, Gtk::PACK_SHRINK);
  column.pack_start(buttons, Gtk::PACK_SHRINK);
  return storeCard(column, 18);
}

Gtk::Widget& InvitePage::statsGrid() {
  auto& grid = *Gtk::make_managed<Gtk::Grid>();
  grid.set_column_homogeneous(true);
  grid.set_row_spacing(12);
  grid.set_column_spacing(12);
  const std::pair<std::string, const char*> cells[] = {
      {formatPriceTwoDecimals(data_.totalCommission()), "invite.total_commission"},
      {formatPriceTwoDecimals(data_.confirmingCommission()), "invite.confirming"},
      {data_.invitedUsers(), "invite.invited_users"},
      {data_.commissionRate(), "invite.commission_rate"}};
  for (int i = 0; i < 4; ++i) {
    auto& cell = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto& value = *Gtk::make_managed<Gtk::Label>(cells[i].first);
    value.set_xalign(0);
    value.set_ellipsize(Pango::ELLIPSIZE_END);
    setTextStyle(value, 18, Pango::WEIGHT_BOLD);
    auto& label = *Gtk::make_managed<Gtk::Label>(tr(cells[i].second));
    label.set_xalign(0);
    label.set_ellipsize(Pango::ELLIPSIZE_END);
    label.get_style_context()->add_class("oc-muted");
    setTextStyle(label, 12);
    cell.pack_start(tabular(value), Gtk::PACK_SHRINK);
    cell.pack_start(label, Gtk::PACK_SHRINK);
    grid.attach(storeCard(cell, 14), i % 2, i / 2);
  }
  grid.show_all();
  return grid;
}

Gtk::Widget& InvitePage::codeCard() {
  const ColorScheme& scheme = Theme::instance().scheme();
  auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto& label = *Gtk::make_managed<Gtk::Label>(tr("invite.invite_code"));
  label.set_xalign(0);
  setTextStyle(label, 15, Pango::WEIGHT_SEMIBOLD);
  generate_ = Gtk::make_managed<AppButton>(tr("invite.generate"), AppButton::Kind::Outlined);
  generate_->set_size_request(-1, 32);
  generate_->setLoading(generating_);
  generate_->set_sensitive(!generating_);
  generate_->signal_clicked().connect([this] {
    if (!generating_) detach(_generate());
  });
  header.pack_start(label, Gtk::PACK_EXPAND_WIDGET);
  header.pack_end(*generate_, Gtk::PACK_SHRINK);
  column.pack_start(header, Gtk::PACK_SHRINK);
  if (data_.codes.empty()) {
    auto& hint = *Gtk::make_managed<Gtk::Label>(tr("invite.no_code_hint"));
    hint.set_xalign(0);
    hint.set_line_wrap(true);
    hint.get_style_context()->add_class("oc-muted");
    setTextStyle(hint, 13);
    column.pack_start(hint, Gtk::PACK_SHRINK);
  }
  for (const std::string& code : data_.codes) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto& text = *Gtk::make_managed<Gtk::Label>(code);
    text.set_xalign(0);
    text.set_selectable(true);
    setTextStyle(text, 16, Pango::WEIGHT_SEMIBOLD, scheme.onSurface);
    row.pack_start(tabular(text), Gtk::PACK_EXPAND_WIDGET);
    auto& icon = *Gtk::make_managed<Icon>("content_copy", 20, scheme.primary);
    auto& copy = *Gtk::make_managed<Pressable>(icon, [this, code] {
      Clipboard::setText(code);
      AppToast::success(*this, tr("invite.link_copied"));
    });
    copy.set_tooltip_text(tr("invite.copy_code"));
    copy.setAccessibleName(tr("invite.copy_code") + " " + code);
    copy.set_size_request(36, 36);
    row.pack_end(copy, Gtk::PACK_SHRINK);
    column.pack_start(row, Gtk::PACK_SHRINK);
  }
  return storeCard(column);
}

Gtk::Widget& InvitePage::recordCard(const CommissionRecord& record) {
  auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto& time = *Gtk::make_managed<Gtk::Label>(formatOrderTime(record.createdAt));
  time.set_xalign(0);
  setTextStyle(time, 13, Pango::WEIGHT_NORMAL, Theme::instance().scheme().onSurfaceVariant);
  auto& amount = *Gtk::make_managed<Gtk::Label>("+" + formatPriceTwoDecimals(record.getAmount));
  setTextStyle(amount, 15, Pango::WEIGHT_BOLD, kStatusGood);
  row.pack_start(time, Gtk::PACK_EXPAND_WIDGET);
  row.pack_end(amount, Gtk::PACK_SHRINK);
  return storeCard(row, 14);
}

void InvitePage::withdraw() {
  if (data_.withdrawClosed() || data_.withdrawMethods().empty()) {
    AppToast::info(*this, tr("invite.withdraw"));
    return;
  }
  detach(_openSheet(CommissionSheet::Kind::Withdraw));
}

Task<void> InvitePage::_openSheet(CommissionSheet::Kind kind) {
  const Lifetime::Guard alive = lifetime().guard();
  const bool transfer = kind == CommissionSheet::Kind::Transfer;
  Task<bool> shown =
      showCommissionSheet(*this, kind, services_.panel().client(), data_.commissionBalance(),
                          transfer ? std::vector<std::string>{} : data_.withdrawMethods());
  const bool sent = co_await shown;
  if (!alive || !sent) co_return;
  AppToast::success(*this, tr(transfer ? "invite.transfer_success" : "invite.withdraw_success"));
  reload();
}

Task<void> InvitePage::_generate() {
  const Lifetime::Guard alive = lifetime().guard();
  generating_ = true;
  if (generate_) {
    generate_->setLoading(true);
    generate_->set_sensitive(false);
  }
  try {
    Task<HttpResponse> request = services_.panel().client().get("user/invite/save");
    co_await request;
    if (!alive) co_return;
    Task<void> loading = load();
    co_await loading;
    if (!alive) co_return;
    AppToast::success(*this, tr("invite.invite_code"));
  } catch (const std::exception& e) {
    if (!alive) co_return;
    AppToast::error(*this, extractErrorMessage(e, "invite.generate_failed"));
  }
  generating_ = false;
  if (generate_) {
    generate_->setLoading(false);
    generate_->set_sensitive(true);
  }
}

}  // namespace app
