#include "app/screens/dash/settings/logs/log_page.h"

#include <ctime>

#include "app/components/kit/icon.h"
#include "app/components/shell/app_toast.h"
#include "app/components/theme/theme.h"
#include "app/platform/clipboard.h"
#include "app/platform/file_io.h"
#include "app/platform/localization.h"
#include "app/services/log/app_logger.h"
#include "app/services/log/log_buffer.h"
#include "app/services/log/log_level.h"

namespace app {

namespace {

constexpr int kOther = 4;  // the tag of a level outside the four

int tagIndex(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return 0;
    case LogLevel::info: return 1;
    case LogLevel::warning: return 2;
    case LogLevel::error: return 3;
  }
  return kOther;
}

Gdk::RGBA rgba(const Color& color) {
  Gdk::RGBA value;
  value.set_rgba(color.r, color.g, color.b, color.a);
  return value;
}

std::string suggestedFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "log-%Y%m%d-%H%M%S.txt", &local);
  return name;
}

}  // namespace

LogPage::LogPage() : SubPageFrame(tr("settings.debug_log")) {
  addAction("content_copy", tr("settings.copy_all"), [this] { _copyAll(); });
  addAction("save_alt", tr("settings.save_log"), [this] { saveToFile(); });
  addAction("delete_outline", tr("settings.clear_log"), [this] { _clearAll(); });

  const Glib::RefPtr<Gtk::TextBuffer> buffer = text_.get_buffer();
  timeTag_ = buffer->create_tag();
  timeTag_->property_scale() = 0.85;
  timeTag_->property_font_features() = "tnum";
  for (auto& tag : letterTags_) {
    tag = buffer->create_tag();
    tag->property_weight() = Pango::WEIGHT_BOLD;
  }
  // Read-only but selectable: the user can copy a few lines of it.
  text_.set_editable(false);
  text_.set_cursor_visible(false);
  text_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  text_.set_monospace(false);
  text_.set_left_margin(16);
  text_.set_right_margin(16);
  text_.set_top_margin(8);
  text_.set_bottom_margin(72);
  text_.get_accessible()->set_name(tr("settings.debug_log"));
  text_.get_style_context()->add_class("oc-log-text");
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(text_);
  scroller_.get_vadjustment()->signal_changed().connect(sigc::mem_fun(*this, &LogPage::keepAtEnd));
  scroller_.signal_scroll_event().connect(
      [this](GdkEventScroll*) {
        atEnd_ = false;
        return false;
      },
      false);

  empty_.set_text(tr("error_page.no_log"));
  empty_.get_style_context()->add_class("oc-muted");
  faces_.add(empty_, "empty");
  faces_.add(scroller_, "log");
  stage_.add(faces_);

  // The page does not follow new events by itself; this takes a new snapshot.
  auto* symbol = Gtk::make_managed<Icon>("refresh", 22);
  symbol->get_style_context()->add_class("oc-on-primary");
  refreshFace_.get_style_context()->add_class("oc-fab");
  refreshFace_.set_size_request(48, 48);
  refreshFace_.pack_start(*symbol, Gtk::PACK_EXPAND_WIDGET);
  auto* refresh = Gtk::make_managed<Pressable>(refreshFace_, [this] { _refresh(); });
  refresh->setAccessibleName(tr("settings.refresh_log"));
  refresh->set_tooltip_text(tr("settings.refresh_log"));
  refresh->set_halign(Gtk::ALIGN_END);
  refresh->set_valign(Gtk::ALIGN_END);
  refresh->set_margin_end(20);
  refresh->set_margin_bottom(20);
  stage_.add_overlay(*refresh);
  body().pack_start(stage_, Gtk::PACK_EXPAND_WIDGET);
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &LogPage::tint));
  show_all_children();
  tint();
  _refresh();
}

LogPage::~LogPage() {
  lifetime_.end();
}

void LogPage::tint() {
  const ColorScheme& scheme = Theme::instance().scheme();
  timeTag_->property_foreground_rgba() = rgba(scheme.outline);
  letterTags_[0]->property_foreground_rgba() = rgba(scheme.onSurfaceVariant);
  letterTags_[1]->property_foreground_rgba() = rgba(scheme.primary);
  letterTags_[2]->property_foreground_rgba() = rgba(Color::fromArgb(0xFFFB8C00));
  letterTags_[3]->property_foreground_rgba() = rgba(Color::fromArgb(0xFFE53935));
  letterTags_[kOther]->property_foreground_rgba() = rgba(scheme.onSurfaceVariant);
}

void LogPage::_refresh() {
  snapshot_ = LogBuffer::instance().entries();
  fill();
}

void LogPage::fill() {
  const Glib::RefPtr<Gtk::TextBuffer> buffer = text_.get_buffer();
  buffer->set_text("");
  faces_.set_visible_child(snapshot_.empty() ? "empty" : "log");
  for (std::size_t i = 0; i < snapshot_.size(); ++i) {
    const LogEntry& entry = snapshot_[i];
    buffer->insert_with_tag(buffer->end(), entry.timeStr() + " ", timeTag_);
    buffer->insert_with_tag(buffer->end(), std::string(levelLetter(entry.level)) + " ",
                            letterTags_[tagIndex(entry.level)]);
    buffer->insert(buffer->end(), entry.message);
    if (i + 1 < snapshot_.size()) buffer->insert(buffer->end(), "\n");
  }
  // The lines are laid out over several frames, the height growing each
  // time: the view stays at the end until the user scrolls.
  atEnd_ = true;
  keepAtEnd();
}

void LogPage::keepAtEnd() {
  if (!atEnd_) return;
  const Glib::RefPtr<Gtk::Adjustment> scroll = scroller_.get_vadjustment();
  scroll->set_value(scroll->get_upper() - scroll->get_page_size());
}

void LogPage::_copyAll() {
  const std::optional<std::string> compressed = LogBuffer::instance().exportCompressed();
  if (!compressed) {
    AppToast::info(*this, tr("error_page.no_log"));
    return;
  }
  Clipboard::setText(*compressed);
  AppToast::success(*this, tr("error_page.log_copied"));
}

void LogPage::_clearAll() {
  LogBuffer::instance().clear();
  _refresh();
  AppToast::info(*this, tr("error_page.no_log"));
}

void LogPage::saveToFile() {
  if (chooser_) return;  // one chooser at a time
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  chooser_ = Gtk::FileChooserNative::create(tr("settings.save_log"), *window, Gtk::FILE_CHOOSER_ACTION_SAVE,
                                            tr("common.save"), tr("common.cancel"));
  chooser_->set_do_overwrite_confirmation(true);
  chooser_->set_current_name(suggestedFileName());
  chooser_->signal_response().connect([this](int response) {
    std::string path;
    if (response == Gtk::RESPONSE_ACCEPT) path = chooser_->get_filename();
    chooser_.reset();
    if (!path.empty()) detach(saveTo(path));
  });
  chooser_->show();
}

Task<void> LogPage::saveTo(std::string path) {
  const auto alive = lifetime_.guard();
  const std::string text = LogBuffer::instance().exportText();
  try {
    Task<void> writing = writeWholeFile(path, text, FileMode::ownerOnly);
    co_await writing;
    if (!alive) co_return;
    AppToast::success(*this, tr("settings.log_saved"));
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Settings] saving the log failed: ") + e.what());
    if (!alive) co_return;
    AppToast::error(*this, tr("settings.save_log_failed"));
  }
}

}  // namespace app
