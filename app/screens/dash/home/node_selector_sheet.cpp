#include "app/screens/dash/home/node_selector_sheet.h"

#include <algorithm>
#include <cmath>

#include "app/components/kit/radio_row.h"
#include "app/components/kit/view_height.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/runtime/when_all.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
using namespace std::chrono_literals;
// The constructor builds up to 40 rows and each idle call up to 200 more. With 1000 members the
// list grows 40, 240, 440, 640, 840, 1000, which takes five idle calls.
constexpr std::size_t kFirstRows = 40;
constexpr std::size_t kRowsPerSlice = 200;
constexpr double kMaxHeightShare = 0.65;
// Handle, header and divider above the list.
constexpr int kAboveList = 12 + 4 + 4 + 8 + 36 + 10 + 1;

}  // namespace

struct NodeSelectorSheet::Row {
  explicit Row(std::string t) : tag(std::move(t)), check("check_circle", 20), bars(std::nullopt) {}

  std::string tag;
  RadioRow row;
  Gtk::Box line{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Stack marker;
  Icon check;
  Gtk::DrawingArea ring;
  Gtk::Box texts{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label name, member;
  SignalBars bars;
};

NodeSelectorSheet::NodeSelectorSheet(HomePageState& state, SheetHandle& handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      handle_(handle),
      members_(state.engine().groupMembers()),
      latencies_(state.engine().latencies()),
      groupNows_(state.engine().groupNows()),
      speedIcon_("speed", 16),
      spinner_(9) {
  get_style_context()->add_class("oc-node-sheet");
  buildHeader();

  list_.set_selection_mode(Gtk::SELECTION_NONE);
  list_.set_activate_on_single_click(true);
  list_.set_margin_top(6);
  list_.set_margin_bottom(12);
  list_.get_style_context()->add_class("oc-node-list");
  list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
    const int index = row->get_index();
    if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) {
      handle_.close(std::any(rows_[static_cast<std::size_t>(index)]->tag));
    }
  });
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.add(list_);
  shadow_ = std::make_unique<ScrollShadow>(scroller_, Theme::instance().scheme().sheet());
  pack_start(*shadow_, Gtk::PACK_EXPAND_WIDGET);

  appendRows();
  // The keyboard starts on the chosen row, so the arrows move on from it.
  const auto chosen = rowByTag_.find(state_.engine().selectedNode().value_or(""));
  if (chosen != rowByTag_.end()) {
    handle_.focusOnOpen(chosen->second->row);
  } else if (!rows_.empty()) {
    handle_.focusOnOpen(rows_.front()->row);
  }
  if (rows_.size() < members_.size()) {
    filling_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &NodeSelectorSheet::appendRows));
  }
  // The tick follows the live choice; the rest of the sheet keeps its snapshot.
  stateChanged_ = state_.engine().signal_selection().connect(
      [this, last = state_.engine().selectedNode()]() mutable {
        if (state_.engine().selectedNode() == last) return;
        last = state_.engine().selectedNode();
        refreshRows();
      });
  Theme::instance().signal_changed().connect(sigc::track_obj(
      [this] {
        shadow_->setColor(Theme::instance().scheme().sheet());
        refreshRows();
      },
      *this));
  show_all();
  setTesting(false);
}

// Ending the lifetime turns the guards held by suspended coroutines false. The state's signal
// calls a plain lambda that sigc cannot track, so without the disconnect it would reach a
// destroyed sheet.
NodeSelectorSheet::~NodeSelectorSheet() {
  lifetime_.end();
  filling_.disconnect();
  stateChanged_.disconnect();
}

// Has to run before the constructor packs the list, because packing order alone puts the header on
// top.
void NodeSelectorSheet::buildHeader() {
  const ColorScheme& scheme = Theme::instance().scheme();
  handleBar_.set_size_request(40, 4);
  handleBar_.set_halign(Gtk::ALIGN_CENTER);
  handleBar_.set_margin_top(12);
  handleBar_.set_margin_bottom(4);
  handleBar_.get_style_context()->add_class("oc-sheet-handle");
  pack_start(handleBar_, Gtk::PACK_SHRINK);

  title_.set_text(tr("home.select_node"));
  setTextStyle(title_, 17, Pango::WEIGHT_BOLD, strongText(scheme));
  count_.set_text(std::to_string(members_.size()));
  count_.get_style_context()->add_class("oc-muted");
  setTextStyle(count_, 11, Pango::WEIGHT_SEMIBOLD);
  count_.set_margin_start(7);
  count_.set_margin_end(7);
  count_.set_margin_top(2);
  count_.set_margin_bottom(2);
  countPill_.pack_start(count_, Gtk::PACK_SHRINK);
  countPill_.get_style_context()->add_class("oc-count-pill");
  countPill_.set_valign(Gtk::ALIGN_CENTER);
  countPill_.set_margin_start(8);

  speedFace_.set_spacing(4);
  speedIcon_.setColor(scheme.primary);
  speedLabel_.set_text(tr("home.speed_test"));
  setTextStyle(speedLabel_, 13, Pango::WEIGHT_NORMAL, scheme.primary);
  speedFace_.pack_start(speedIcon_, Gtk::PACK_SHRINK);
  speedFace_.pack_start(speedLabel_, Gtk::PACK_SHRINK);
  speedButton_.add(speedFace_);
  speedButton_.set_relief(Gtk::RELIEF_NONE);
  speedButton_.get_style_context()->add_class("oc-text-button");
  speedButton_.get_accessible()->set_name(tr("home.speed_test"));
  // A click leaves the focus where it was (in the list).
  speedButton_.set_focus_on_click(false);
  // The test runs detached, with nobody awaiting it; testAll() itself turns away a second start.
  speedButton_.signal_clicked().connect([this] { detach(testAll()); });
  spinner_.set_size_request(64, 36);
  slot_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  slot_.set_transition_duration(200);
  // The fixed height keeps the header from jumping when button and spinner swap. It is the 36 in
  // kAboveList, whose other terms are the handle's and header's margins, the handle's height and
  // the divider's, so these change together.
  slot_.set_size_request(-1, 36);
  slot_.add(speedButton_, "button");
  slot_.add(spinner_, "testing");
  slot_.set_valign(Gtk::ALIGN_CENTER);

  header_.set_margin_start(20);
  header_.set_margin_top(8);
  header_.set_margin_end(12);
  header_.set_margin_bottom(10);
  header_.pack_start(title_, Gtk::PACK_SHRINK);
  header_.pack_start(countPill_, Gtk::PACK_SHRINK);
  header_.pack_end(slot_, Gtk::PACK_SHRINK);
  pack_start(header_, Gtk::PACK_SHRINK);

  divider_.set_size_request(-1, 1);
  divider_.get_style_context()->add_class("oc-divider");
  pack_start(divider_, Gtk::PACK_SHRINK);

  // At most 65 % of the window, the list scrolling inside.
  auto fit = [this](int viewHeight) {
    // In a window 800 high this gives 520 - 75 = 445. At 200 it would be 130 - 75 = 55, so the
    // floor of 80 applies and keeps some of the list visible.
    scroller_.set_max_content_height(
        std::max(80, static_cast<int>(viewHeight * kMaxHeightShare) - kAboveList));
  };
  viewHeight_ = std::make_unique<ViewHeight>(*this, fit);
}

bool NodeSelectorSheet::appendRows() {
  // The first slice reaches the chosen row when it is near the top, so the
  // sheet can open with the focus on it.
  const std::size_t limit = rows_.empty()
                                ? std::max(kFirstRows, chosenIndexWithin(kRowsPerSlice) + 1)
                                : rows_.size() + kRowsPerSlice;
  const ColorScheme& scheme = Theme::instance().scheme();
  while (rows_.size() < members_.size() && rows_.size() < limit) {
    auto row = std::make_unique<Row>(members_[rows_.size()]);
    Row& r = *row;
    r.ring.set_size_request(20, 20);
    r.ring.signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
      const bool dark = Theme::instance().scheme().dark();
      cr->arc(10, 10, 10 - 0.75, 0, 2 * M_PI);
      cr->set_line_width(1.5);
      cr->set_source_rgba(dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, dark ? 0.20 : 0.15);
      cr->stroke();
      return true;
    });
    r.check.setColor(scheme.primary);
    r.marker.add(r.ring, "ring");
    r.marker.add(r.check, "check");
    r.marker.set_valign(Gtk::ALIGN_CENTER);
    r.name.set_text(r.tag);
    r.name.set_xalign(0);
    r.name.set_ellipsize(Pango::ELLIPSIZE_END);
    r.member.set_xalign(0);
    r.member.set_ellipsize(Pango::ELLIPSIZE_END);
    r.member.set_margin_top(2);
    r.member.get_style_context()->add_class("oc-muted");
    r.member.set_no_show_all(true);
    r.texts.set_valign(Gtk::ALIGN_CENTER);
    r.texts.set_margin_start(12);
    r.texts.set_margin_end(8);
    r.texts.pack_start(r.name, Gtk::PACK_SHRINK);
    r.texts.pack_start(r.member, Gtk::PACK_SHRINK);
    r.line.pack_start(r.marker, Gtk::PACK_SHRINK);
    r.line.pack_start(r.texts, Gtk::PACK_EXPAND_WIDGET);
    r.line.pack_end(r.bars, Gtk::PACK_SHRINK);
    r.line.set_margin_start(20);
    r.line.set_margin_end(20);
    r.line.set_margin_top(11);
    r.line.set_margin_bottom(11);
    r.row.add(r.line);
    r.row.setAccessibleName(r.tag);
    r.row.show_all();
    refreshRow(r);
    list_.append(r.row);
    rowByTag_[r.tag] = &r;
    rows_.push_back(std::move(row));
  }
  return rows_.size() < members_.size();
}

std::size_t NodeSelectorSheet::chosenIndexWithin(std::size_t reach) const {
  const std::string chosen = state_.engine().selectedNode().value_or("");
  const std::size_t end = std::min(reach, members_.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (members_[i] == chosen) return i;
  }
  return 0;
}

void NodeSelectorSheet::refreshRow(Row& row) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const bool selected = state_.engine().selectedNode() == row.tag;
  row.marker.set_visible_child(selected ? "check" : "ring");
  row.row.setChecked(selected);
  if (selected) {
    setTextStyle(row.name, 14, Pango::WEIGHT_BOLD, scheme.primary);
  } else {
    setTextStyle(row.name, 14, Pango::WEIGHT_NORMAL, strongText(scheme));
  }
  const auto now = groupNows_.find(row.tag);
  const bool hasMember = now != groupNows_.end() && now->second != row.tag;
  row.member.set_text(hasMember ? now->second : "");
  row.member.set_visible(hasMember);
  setTextStyle(row.member, 11.5);
  const auto latency = state_.engine().resolveLatency(row.tag, latencies_, groupNows_);
  row.bars.setLatency(latency ? std::optional<int>(static_cast<int>(*latency)) : std::nullopt);
  row.bars.setLoading(testing_);
  // The group's current member and the latency the bars show, in words.
  Glib::ustring description = hasMember ? now->second : "";
  const Glib::ustring measured = row.bars.get_accessible()->get_description();
  if (!measured.empty()) description += (description.empty() ? "" : " ") + measured;
  row.row.setAccessibleDescription(description);
}

void NodeSelectorSheet::refreshRows() {
  for (auto& row : rows_) refreshRow(*row);
}

SignalBars* NodeSelectorSheet::barsFor(const std::string& tag) {
  auto it = rowByTag_.find(tag);
  return it == rowByTag_.end() ? nullptr : &it->second->bars;
}

// The flag is set before the rows are refreshed because refreshRow() reads it for the loading
// bars. Rows added by a later slice during a test pick it up the same way.
void NodeSelectorSheet::setTesting(bool testing) {
  testing_ = testing;
  slot_.set_visible_child(testing ? "testing" : "button");
  refreshRows();
}

Task<void> NodeSelectorSheet::testAll() {
  if (testing_) co_return;
  const auto sheetAlive = lifetime_.guard();
  const auto tabAlive = state_.guard();
  setTesting(true);
  std::vector<Task<void>> tests;
  tests.reserve(members_.size());
  for (const auto& member : members_) tests.push_back(measure(member));
  Task<void> all = whenAll(std::move(tests));
  co_await all;
  if (!sheetAlive || !handle_.open() || !tabAlive) co_return;

  // The automatic groups may have moved to faster members.
  Task<void> asking = state_.engine().refreshGroupNows();
  co_await asking;
  if (!sheetAlive || !handle_.open() || !tabAlive) co_return;
  for (const auto& [group, member] : state_.engine().groupNows()) groupNows_[group] = member;
  setTesting(false);
}

Task<void> NodeSelectorSheet::measure(std::string tag) {
  const auto sheetAlive = lifetime_.guard();
  const auto tabAlive = state_.guard();
  if (!tabAlive) co_return;
  Task<std::optional<std::int64_t>> measuring = state_.engine().testLatency(tag);
  const auto latency = co_await measuring;
  if (!sheetAlive || !handle_.open() || !tabAlive) co_return;
  latencies_[tag] = latency;
  if (auto it = rowByTag_.find(tag); it != rowByTag_.end()) refreshRow(*it->second);
}

}  // namespace app
