#include "app/screens/dash/settings/tickets/ticket_detail_page.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>
#include <cmath>
#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/curves.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/tickets/ticket_card.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/request.h"

namespace app {

namespace {

constexpr auto kPollPeriod = std::chrono::seconds(5);
constexpr auto kScrollTime = std::chrono::milliseconds(300);
constexpr int kSpinnerRadius = 14, kSmallSpinner = 10;
constexpr int kListSide = 16, kListEnds = 8, kMessageGap = 6, kAboveBubble = 4;
constexpr int kBubbleChars = 34;  // about 75 % of the window's width at 14 px
constexpr int kTimeSize = 10, kTextSize = 14, kNoteSize = 13;
constexpr int kBarSide = 16, kSendSlot = 36, kSendIcon = 22;

// The detail object of an answer; none when "data" is not an object.
std::optional<nlohmann::json> detailOf(const HttpResponse& response) {
  std::optional<nlohmann::json> data = extractData(response);
  if (!data || !data->is_object()) return std::nullopt;
  return data;
}

std::unique_ptr<Gtk::Widget> bubbleFor(const TicketMessage& message) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kAboveBubble);
  const Gtk::Align side = message.isMe ? Gtk::ALIGN_END : Gtk::ALIGN_START;
  auto* time = Gtk::make_managed<Gtk::Label>(ticketMessageTime(message.updatedAt));
  setTextStyle(*time, kTimeSize);
  time->get_style_context()->add_class("oc-outline-text");
  time->set_halign(side);
  auto* bubble = Gtk::make_managed<Gtk::Box>();
  bubble->get_style_context()->add_class(message.isMe ? "oc-bubble-mine" : "oc-bubble-theirs");
  bubble->set_halign(side);
  auto* text = Gtk::make_managed<Gtk::Label>(message.message);
  setTextStyle(*text, kTextSize);
  // Line height 1.4, on top of the size the style set.
  PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(text->gobj()));
  pango_attr_list_insert(attributes, pango_attr_line_height_new(1.4));
  gtk_label_set_attributes(text->gobj(), attributes);
  pango_attr_list_unref(attributes);
  text->set_line_wrap(true);
  text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text->set_max_width_chars(kBubbleChars);
  text->set_xalign(0);
  text->set_selectable(true);
  bubble->pack_start(*text, Gtk::PACK_SHRINK);
  row->pack_start(*time, Gtk::PACK_SHRINK);
  row->pack_start(*bubble, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

TicketDetailPage::TicketDetailPage(AppServices& services, std::int64_t ticketId)
    : services_(services),
      ticketId_(ticketId),
      topBar_(*this, tr("ticket.title")),
      closeButton_(tr("common.close"), "oc-error-text", 14, [this] { _closeTicket(); }),
      closeSpinner_(kSmallSpinner),
      spinner_(kSpinnerRadius),
      sendIcon_("send", kSendIcon),
      sendButton_(sendIcon_, [this] { _send(); }),
      sendSpinner_(kSmallSpinner),
      scroll_(scroller_) {
  topBar_.actions().pack_start(closeButton_, Gtk::PACK_SHRINK);
  topBar_.actions().pack_start(closeSpinner_, Gtk::PACK_SHRINK);

  messages_.set_spacing(kMessageGap);
  messages_.set_margin_start(kListSide);
  messages_.set_margin_end(kListSide);
  messages_.set_margin_top(kListEnds);
  messages_.set_margin_bottom(kListEnds);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(messages_);
  scroll_.onTick([this](double t) {
    auto adjustment = scroller_.get_vadjustment();
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    adjustment->set_value(scrollFrom_ + (end - scrollFrom_) * applyCurve(Curve::EaseOut, t));
  });

  setTextStyle(closedNote_, kNoteSize);
  closedNote_.set_text(tr("ticket.status_closed"));
  closedNote_.get_style_context()->add_class("oc-outline-text");
  closedNote_.set_margin_start(kBarSide);
  closedNote_.set_margin_end(kBarSide);
  closedNote_.set_margin_top(12);
  closedNote_.set_margin_bottom(12);

  replyBar_.get_style_context()->add_class("oc-reply-bar");
  replyBar_.set_spacing(8);
  reply_.get_style_context()->add_class("oc-reply-field");
  replyField_.label().get_style_context()->add_class("oc-reply-hint");
  reply_.signal_activate().connect([this] { _send(); });
  sendButton_.setAccessibleName(tr("ticket.send"));
  sendButton_.set_tooltip_text(tr("ticket.send"));
  sendIcon_.get_style_context()->add_class("oc-primary-text");
  sendSlot_.set_size_request(kSendSlot, kSendSlot);
  sendSlot_.add(sendButton_, "send");
  sendSlot_.add(sendSpinner_, "sending");
  sendSlot_.set_valign(Gtk::ALIGN_CENTER);
  replyBar_.pack_start(replyField_, Gtk::PACK_EXPAND_WIDGET);
  replyBar_.pack_start(sendSlot_, Gtk::PACK_SHRINK);

  column_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  column_.pack_start(closedNote_, Gtk::PACK_SHRINK);
  column_.pack_start(replyBar_, Gtk::PACK_SHRINK);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  body_.add(spinner_, "loading");
  body_.add(column_, "conversation");
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  render();
  detach(_load());
}

TicketDetailPage::~TicketDetailPage() { pollTimer_.cancel(); }

Task<std::optional<nlohmann::json>> TicketDetailPage::fetchDetail() {
  Task<HttpResponse> fetching =
      services_.panel().client().get("user/ticket/fetch?id=" + std::to_string(ticketId_));
  const HttpResponse response = co_await fetching;
  co_return detailOf(response);
}

Task<void> TicketDetailPage::_load() {
  const Lifetime::Guard alive = lifetime().guard();
  std::optional<nlohmann::json> detail;
  std::optional<std::string> failure;
  try {
    Task<std::optional<nlohmann::json>> fetching = fetchDetail();
    detail = co_await fetching;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "common.load_failed");
  }
  if (!alive) co_return;
  if (failure) {
    loading_ = false;
    render();
    AppToast::error(*this, *failure);
    co_return;
  }
  if (!detail) co_return;
  show(TicketDetail::fromJson(*detail));
  restartPolling();
}

void TicketDetailPage::restartPolling() {
  pollTimer_.cancel();
  if (ticket_ && !ticket_->closed()) {
    pollTimer_.startRepeating(kPollPeriod, [this] { detach(_poll()); });
  }
}

Task<void> TicketDetailPage::_poll() {
  const Lifetime::Guard alive = lifetime().guard();
  std::optional<nlohmann::json> detail;
  try {
    Task<std::optional<nlohmann::json>> fetching = fetchDetail();
    detail = co_await fetching;
  } catch (const std::exception&) {
    // The next tick tries again.
  }
  if (!alive || !detail) co_return;
  TicketDetail fresh = TicketDetail::fromJson(*detail);
  if (ticket_ && fresh.messages.size() == ticket_->messages.size()) co_return;
  show(std::move(fresh));
}

void TicketDetailPage::show(TicketDetail ticket) {
  ticket_ = std::move(ticket);
  loading_ = false;
  render();
  renderMessages();
  scrollToEnd();
}

void TicketDetailPage::render() {
  const bool loaded = ticket_.has_value();
  const bool open = loaded && !ticket_->closed();
  topBar_.setTitle(loaded ? ticket_->subject : tr("ticket.title"));
  closeButton_.set_visible(open && !closing_);
  closeSpinner_.set_visible(open && closing_);
  closedNote_.set_visible(loaded && ticket_->closed());
  replyBar_.set_visible(!loaded || open);
  sendSlot_.set_visible_child(sending_ ? static_cast<Gtk::Widget&>(sendSpinner_) : sendButton_);
  body_.set_visible_child(loading_ ? static_cast<Gtk::Widget&>(spinner_) : column_);
}

void TicketDetailPage::renderMessages() {
  for (auto& bubble : bubbles_) messages_.remove(*bubble);
  bubbles_.clear();
  if (ticket_->messages.empty()) {
    auto empty = std::make_unique<Gtk::Label>(tr("ticket.no_tickets"));
    empty->get_style_context()->add_class("oc-outline-text");
    empty->set_vexpand(true);
    bubbles_.push_back(std::move(empty));
  }
  for (const TicketMessage& message : ticket_->messages) bubbles_.push_back(bubbleFor(message));
  for (auto& bubble : bubbles_) messages_.pack_start(*bubble, Gtk::PACK_SHRINK);
  messages_.show_all();
}

void TicketDetailPage::scrollToEnd() {
  // After the next frame, when the new bubbles have their heights.
  Glib::signal_idle().connect_once(
      [this, alive = lifetime().guard()] {
        if (!alive || !scroller_.get_mapped()) return;
        scrollFrom_ = scroller_.get_vadjustment()->get_value();
        scroll_.setValue(0);
        scroll_.forward(kScrollTime);
      },
      Glib::PRIORITY_LOW);
}

void TicketDetailPage::_send() {
  const std::string text(trimmed(reply_.get_text().raw()));
  if (text.empty() || sending_) return;
  sending_ = true;
  render();
  detach(send(text));
}

Task<void> TicketDetailPage::send(std::string text) {
  const Lifetime::Guard alive = lifetime().guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> replying = services_.panel().client().post(
        "user/ticket/reply", {{"id", ticketId_}, {"message", text}});
    co_await replying;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "ticket.send_failed");
  }
  if (!alive) co_return;
  if (failure) {
    AppToast::error(*this, *failure);
  } else {
    reply_.set_text("");
    Task<void> reloading = _load();
    co_await reloading;
    if (!alive) co_return;
  }
  sending_ = false;
  render();
}

void TicketDetailPage::_closeTicket() {
  if (closing_) return;
  closing_ = true;
  render();
  detach(closeTicket());
}

Task<void> TicketDetailPage::closeTicket() {
  const Lifetime::Guard alive = lifetime().guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> closing =
        services_.panel().client().post("user/ticket/close", {{"id", ticketId_}});
    co_await closing;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "ticket.close_failed");
  }
  if (!alive) co_return;
  if (failure) {
    AppToast::error(*this, *failure);
    closing_ = false;
    render();
    co_return;
  }
  pollTimer_.cancel();
  AppToast::success(*this, tr("ticket.status_closed"));
  Shell::of(*this).navigator().pop();
}

}  // namespace app
