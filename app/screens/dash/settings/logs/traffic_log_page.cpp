#include "app/screens/dash/settings/logs/traffic_log_page.h"

#include "app/components/kit/app_button.h"
#include "app/components/kit/app_card.h"
#include "app/models/json_read.h"
#include "app/models/subscribe_data.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {

Gtk::Widget* amountColumn(const char* labelKey, std::int64_t bytes, Gtk::Align align) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* label = Gtk::make_managed<Gtk::Label>(tr(labelKey));
  label->get_style_context()->add_class("oc-muted");
  setTextStyle(*label, 12);
  auto* value = Gtk::make_managed<Gtk::Label>(formatTraffic(bytes));
  setTextStyle(*value, 15, Pango::WEIGHT_SEMIBOLD);
  for (Gtk::Label* text : {label, value}) {
    text->set_halign(align);
    column->pack_start(*text, Gtk::PACK_SHRINK);
  }
  return column;
}

}  // namespace

TrafficLogPage::TrafficLogPage(HttpClient panel)
    : SubPageFrame(tr("settings.traffic_log")),
      panel_(std::move(panel)),
      spinner_(14),
      list_([this] { return _load(); }) {
  Gtk::Box& content = list_.content();
  content.set_spacing(10);
  content.set_margin_start(20);
  content.set_margin_end(20);
  content.set_margin_top(8);
  content.set_margin_bottom(20);
  faces_.add(spinner_, "loading");
  faces_.add(list_, "list");
  body().pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  detach(_load());
}

TrafficLogPage::~TrafficLogPage() {
  lifetime_.end();
}

Task<bool> TrafficLogPage::_load() {
  const auto alive = lifetime_.guard();
  loading_ = true;
  error_.reset();
  showState();
  bool loaded = false;
  try {
    Task<HttpResponse> asking = panel_.get("user/stat/getTrafficLog");
    const HttpResponse response = co_await asking;
    if (!alive) co_return false;
    records_.clear();
    const std::optional<nlohmann::json> data = extractData(response);
    // Anything but a list is read as no records.
    for (const nlohmann::json& object : listOfObjects(data.value_or(nlohmann::json()))) {
      records_.push_back(TrafficRecord::fromJson(object));
    }
    loaded = true;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Settings] traffic log failed: ") + e.what());
    if (!alive) co_return false;
    error_ = extractErrorMessage(e, "common.load_failed");
  }
  loading_ = false;
  showState();
  co_return loaded;
}

void TrafficLogPage::showState() {
  // A pull keeps the list in view; only the first load shows the spinner.
  if (loading_) {
    if (list_.state() != RefreshState::Refreshing) faces_.set_visible_child("loading");
    return;
  }
  faces_.set_visible_child("list");
  list_.setHasMore(false);
  Gtk::Box& content = list_.content();
  for (Gtk::Widget* child : content.get_children()) content.remove(*child);
  if (error_) {
    auto* text = Gtk::make_managed<Gtk::Label>(*error_);
    text->set_line_wrap(true);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->get_style_context()->add_class("oc-error-text");
    text->set_margin_top(120);
    auto* retry = Gtk::make_managed<AppButton>(tr("common.retry"), AppButton::Kind::Outlined);
    retry->set_halign(Gtk::ALIGN_CENTER);
    retry->signal_clicked().connect([this] { detach(_load()); });
    content.pack_start(*text, Gtk::PACK_SHRINK);
    content.pack_start(*retry, Gtk::PACK_SHRINK);
  } else if (records_.empty()) {
    auto* none = Gtk::make_managed<Gtk::Label>(tr("traffic.no_records"));
    none->get_style_context()->add_class("oc-muted");
    none->set_margin_top(120);
    content.pack_start(*none, Gtk::PACK_SHRINK);
  } else {
    for (const TrafficRecord& record : records_) content.pack_start(*recordCard(record), Gtk::PACK_SHRINK);
  }
  content.show_all();
}

Gtk::Widget* TrafficLogPage::recordCard(const TrafficRecord& record) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* date = Gtk::make_managed<Gtk::Label>(record.dateText());
  date->set_xalign(0);
  setTextStyle(*date, 15, Pango::WEIGHT_SEMIBOLD);
  auto* rate = Gtk::make_managed<Gtk::Label>(record.rateText());
  setTextStyle(*rate, 11, Pango::WEIGHT_SEMIBOLD);
  rate->set_margin_start(8);
  rate->set_margin_end(8);
  rate->set_margin_top(2);
  rate->set_margin_bottom(2);
  auto* badge = Gtk::make_managed<Gtk::Box>();
  badge->get_style_context()->add_class("oc-count-pill");
  badge->set_valign(Gtk::ALIGN_CENTER);
  badge->pack_start(*rate, Gtk::PACK_SHRINK);
  head->pack_start(*date, Gtk::PACK_EXPAND_WIDGET);
  head->pack_end(*badge, Gtk::PACK_SHRINK);
  auto* line = Gtk::make_managed<Gtk::Box>();
  line->set_size_request(-1, 1);
  line->get_style_context()->add_class("oc-divider");
  auto* amounts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  amounts->set_homogeneous(true);
  amounts->pack_start(*amountColumn("traffic.upload", record.upload, Gtk::ALIGN_START), Gtk::PACK_EXPAND_WIDGET);
  amounts->pack_start(*amountColumn("traffic.download", record.download, Gtk::ALIGN_END), Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*head, Gtk::PACK_SHRINK);
  column->pack_start(*line, Gtk::PACK_SHRINK);
  column->pack_start(*amounts, Gtk::PACK_SHRINK);
  return Gtk::make_managed<AppCard>(*column, 16);
}

}  // namespace app
