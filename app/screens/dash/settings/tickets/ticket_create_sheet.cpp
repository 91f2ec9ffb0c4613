#include "app/screens/dash/settings/tickets/ticket_create_sheet.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/sheet_layer.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kSide = 20;
constexpr int kTitleSize = 17;
constexpr int kAfterTitle = 16, kBetweenFields = 12, kBeforeButton = 16;
constexpr int kContentLines = 4;
constexpr int kLineHeight = 20;
constexpr int kButtonHeight = 48;
}  // namespace

TicketCreateSheet::TicketCreateSheet(SheetHandle& handle, PanelSession& panel)
    : BottomSheetWrapper({}, true),
      handle_(handle),
      panel_(panel),
      title_(tr("ticket.create")),
      subjectField_(subject_, tr("ticket.subject")),
      contentField_(content_, contentScroll_, tr("ticket.content")),
      button_(tr("ticket.create")) {
  setTextStyle(title_, kTitleSize, Pango::WEIGHT_BOLD);
  title_.set_xalign(0);
  subject_.set_has_frame(false);
  subject_.get_style_context()->add_class("oc-filled-field");
  subject_.signal_activate().connect([this] { content_.grab_focus(); });
  content_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  content_.set_accepts_tab(false);
  content_.get_style_context()->add_class("oc-filled-text");
  contentScroll_.get_style_context()->add_class("oc-filled-field");
  contentScroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  contentScroll_.set_min_content_height(kContentLines * kLineHeight + 24);
  contentScroll_.add(content_);
  subjectField_.label().get_style_context()->add_class("oc-filled-hint");
  for (const char* style : {"oc-filled-hint", "oc-multiline-hint"}) {
    contentField_.label().get_style_context()->add_class(style);
  }
  button_.set_size_request(-1, kButtonHeight);
  button_.signal_clicked().connect([this] { submit(); });

  title_.set_margin_bottom(kAfterTitle);
  subjectField_.set_margin_bottom(kBetweenFields);
  contentField_.set_margin_bottom(kBeforeButton);
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&title_, &subjectField_, &contentField_,
                                                               &button_}) {
    part->set_margin_start(kSide);
    part->set_margin_end(kSide);
    column().pack_start(*part, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

TicketCreateSheet::~TicketCreateSheet() { lifetime_.end(); }

void TicketCreateSheet::submit() {
  if (submitting_) return;
  const std::string subject(trimmed(subject_.get_text().raw()));
  const std::string message(trimmed(content_.get_buffer()->get_text().raw()));
  if (subject.empty() || message.empty()) {
    AppToast::error(*this, tr("auth.fill_all_fields"));
    return;
  }
  setSubmitting(true);
  detach(send(subject, message));
}

Task<void> TicketCreateSheet::send(std::string subject, std::string message) {
  const Lifetime::Guard alive = lifetime_.guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> saving = panel_.client().post(
        "user/ticket/save", {{"subject", subject}, {"level", 0}, {"message", message}});
    co_await saving;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "common.submit_failed");
  }
  if (!alive || !handle_.open()) co_return;
  if (failure) {
    AppToast::error(*this, *failure);
    setSubmitting(false);
    co_return;
  }
  handle_.close(true);
}

void TicketCreateSheet::setSubmitting(bool submitting) {
  submitting_ = submitting;
  button_.setText(tr(submitting ? "common.loading" : "ticket.create"));
  button_.set_sensitive(!submitting);
}

}  // namespace app
