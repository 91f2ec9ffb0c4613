#include "app/screens/dash/settings/password_sheet.h"

#include <nlohmann/json.hpp>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/app_toast.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kSide = 20;
const char* const kHints[3] = {"settings.old_password", "settings.new_password",
                               "settings.confirm_new_password"};
}  // namespace

std::optional<std::string_view> passwordProblem(std::string_view oldPassword,
                                                std::string_view newPassword,
                                                std::string_view confirmation) {
  if (trimmed(oldPassword).empty() || trimmed(newPassword).empty()) return "settings.fill_password";
  if (trimmed(newPassword) != trimmed(confirmation)) return "settings.password_mismatch";
  return std::nullopt;
}

PasswordSheet::PasswordSheet(HttpClient panel, SheetHandle& handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      panel_(std::move(panel)),
      handle_(handle),
      title_(tr("settings.change_password")),
      confirm_(tr("settings.confirm_change")) {
  set_margin_start(kSide);
  set_margin_end(kSide);
  title_.set_xalign(0);
  setTextStyle(title_, 18, Pango::WEIGHT_BOLD);
  title_.set_margin_bottom(4);
  pack_start(title_, Gtk::PACK_SHRINK);
  for (int i = 0; i < 3; ++i) {
    const bool last = i == 2;
    fields_[i] = std::make_unique<PasswordField>(
        tr(kHints[i]), Gtk::EntryBuffer::create(), last,
        last ? IosStyleInput::Submitted([this](const Glib::ustring&) { submit(); }) : nullptr);
    fields_[i]->entry().get_accessible()->set_name(tr(kHints[i]));
    pack_start(*fields_[i], Gtk::PACK_SHRINK);
  }
  confirm_.set_margin_top(8);
  confirm_.signal_clicked().connect([this] { submit(); });
  pack_start(confirm_, Gtk::PACK_SHRINK);
  show_all();
}

PasswordSheet::~PasswordSheet() {
  lifetime_.end();
}

void PasswordSheet::submit() {
  if (submitting_) return;
  const std::string oldText = fields_[0]->text(), newText = fields_[1]->text(),
                    confirmation = fields_[2]->text();
  if (const auto problem = passwordProblem(oldText, newText, confirmation)) {
    AppToast::error(*this, tr(*problem));
    return;
  }
  detach(send(std::string(trimmed(oldText)), std::string(trimmed(newText))));
}

Task<void> PasswordSheet::send(std::string oldPassword, std::string newPassword) {
  const auto alive = lifetime_.guard();
  setSubmitting(true);
  try {
    nlohmann::json body = {{"old_password", oldPassword}, {"new_password", newPassword}};
    Task<HttpResponse> changing = panel_.post("user/changePassword", std::move(body));
    co_await changing;
    if (!alive || !handle_.open()) co_return;
    AppToast::success(*this, tr("settings.password_changed"));
    handle_.close(true);
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Settings] password change failed: ") + e.what());
    if (!alive || !handle_.open()) co_return;
    AppToast::error(*this, extractErrorMessage(e, "settings.change_failed"));
    setSubmitting(false);
  }
}

void PasswordSheet::setSubmitting(bool submitting) {
  submitting_ = submitting;
  confirm_.setText(tr(submitting ? "settings.submitting" : "settings.confirm_change"));
  confirm_.set_sensitive(!submitting);
}

Task<void> _showChangePasswordSheet(Gtk::Widget& context, HttpClient panel) {
  SheetBuilder build = [panel = std::move(panel)](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    auto* sheet = Gtk::make_managed<PasswordSheet>(panel, handle);
    return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{sheet}, true);
  };
  Task<std::any> shown = Shell::of(context).sheets().show(std::move(build));
  co_await shown;
}

}  // namespace app
