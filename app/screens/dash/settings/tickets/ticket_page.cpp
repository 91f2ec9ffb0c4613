#include "app/screens/dash/settings/tickets/ticket_page.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/sheet_layer.h"
#include "app/components/shell/shell.h"
#include "app/config/config.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/tickets/ticket_card.h"
#include "app/screens/dash/settings/tickets/ticket_create_sheet.h"
#include "app/screens/dash/settings/tickets/ticket_detail_page.h"
#include "app/screens/text_button.h"
#include "app/services/app_services.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kSpinnerRadius = 14;
constexpr int kListInset = 16, kCardGap = 10;
constexpr int kPlaceholderHeight = 300;
}  // namespace

TicketSettings TicketSettings::fromConfig() {
  return {.allowCreate = config("allow_create_ticket") == "true",
          .backendType = config("backend_type").value_or("")};
}

TicketPage::TicketPage(AppServices& services, TicketSettings settings)
    : services_(services),
      settings_(std::move(settings)),
      topBar_(*this, tr("ticket.title")),
      spinner_(kSpinnerRadius),
      list_([this] { return _load(); }) {
  if (settings_.allowCreate) {
    topBar_.addAction("add", tr("ticket.create"), [this] { openCreateSheet(); });
  }
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  list_.content().set_spacing(kCardGap);
  list_.content().set_margin_start(kListInset);
  list_.content().set_margin_end(kListInset);
  list_.content().set_margin_top(kListInset);
  list_.content().set_margin_bottom(kListInset);
  body_.add(spinner_, "loading");
  body_.add(list_, "list");
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  render();
  detach(_load());
}

TicketPage::~TicketPage() = default;

Task<bool> TicketPage::_load() {
  const Lifetime::Guard alive = lifetime().guard();
  loading_ = true;
  error_.reset();
  render();
  std::optional<std::vector<TicketSummary>> loaded;
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> fetching = services_.panel().client().get("user/ticket/fetch");
    const HttpResponse response = co_await fetching;
    loaded = TicketSummary::listFromJson(extractData(response).value_or(nullptr));
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "common.load_failed");
  }
  if (!alive) co_return false;
  if (loaded) tickets_ = std::move(*loaded);
  error_ = failure;
  loading_ = false;
  render();
  co_return !failure.has_value();
}

void TicketPage::render() {
  if (loading_) {
    body_.set_visible_child(spinner_);
    return;
  }
  for (auto& row : rows_) list_.content().remove(*row);
  rows_.clear();
  if (error_ || tickets_.empty()) {
    auto area = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    area->set_size_request(-1, kPlaceholderHeight);
    auto* text = Gtk::make_managed<Gtk::Label>(error_ ? *error_ : tr("ticket.no_tickets"));
    text->set_line_wrap(true);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    if (!error_) text->get_style_context()->add_class("oc-outline-text");
    area->set_valign(Gtk::ALIGN_CENTER);
    auto* centre = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    centre->set_valign(Gtk::ALIGN_CENTER);
    centre->set_vexpand(true);
    centre->pack_start(*text, Gtk::PACK_SHRINK);
    if (error_) {
      auto* retry = Gtk::make_managed<TextButton>(tr("common.retry"), "oc-primary-text", 14,
                                                  [this] { detach(_load()); });
      centre->pack_start(*retry, Gtk::PACK_SHRINK);
    }
    area->pack_start(*centre, Gtk::PACK_EXPAND_WIDGET);
    list_.content().pack_start(*area, Gtk::PACK_SHRINK);
    rows_.push_back(std::move(area));
  } else {
    for (const TicketSummary& ticket : tickets_) {
      const std::int64_t id = ticket.id;
      auto card = std::make_unique<TicketCard>(ticket, settings_.backendType,
                                               [this, id] { openTicket(id); });
      list_.content().pack_start(*card, Gtk::PACK_SHRINK);
      rows_.push_back(std::move(card));
    }
  }
  list_.content().show_all();
  body_.set_visible_child(list_);
}

void TicketPage::openTicket(std::int64_t id) { detach(openConversation(id)); }

Task<void> TicketPage::openConversation(std::int64_t id) {
  const Lifetime::Guard alive = lifetime().guard();
  Task<std::any> shown =
      Shell::of(*this).navigator().pushForResult(std::make_unique<TicketDetailPage>(services_, id));
  co_await shown;
  if (!alive) co_return;
  Task<bool> reloading = _load();
  co_await reloading;
}

void TicketPage::openCreateSheet() { detach(create()); }

Task<void> TicketPage::create() {
  const Lifetime::Guard alive = lifetime().guard();
  PanelSession& panel = services_.panel();
  Task<std::optional<bool>> showing = showAppBottomSheet<bool>(
      *this, [&panel](SheetHandle& handle) {
        return std::make_unique<TicketCreateSheet>(handle, panel);
      });
  const std::optional<bool> created = co_await showing;
  if (!alive || !created) co_return;
  AppToast::success(*this, tr("ticket.submit"));
  Task<bool> reloading = _load();
  co_await reloading;
}

}  // namespace app
