#include "app/screens/dash/purchase/plan_kind_switch.h"

#include "app/components/kit/rounded_path.h"
#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr auto kSlide = std::chrono::milliseconds(220);
constexpr int kInset = 3;
constexpr double kTrackRadius = 12;
// The track's radius less the inset, 12 - 3 = 9, so the corners of highlight and track run
// parallel.
constexpr double kHighlightRadius = 9;
const char* const kLabelKeys[] = {"purchase.recurring", "purchase.traffic_pack"};

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Color& c) {
  cr->set_source_rgba(c.r, c.g, c.b, c.a);
}
}  // namespace

PlanKindSwitch::PlanKindSwitch(int selected, std::function<void(int)> onSelect)
    : onSelect_(std::move(onSelect)), selected_(selected), from_(selected), to_(selected),
      slide_(*this, 1) {
  set_size_request(-1, kHeight);
  track_.signal_draw().connect(sigc::mem_fun(*this, &PlanKindSwitch::drawTrack));
  add(track_);
  row_.set_homogeneous(true);
  row_.set_margin_start(kInset);
  row_.set_margin_end(kInset);
  for (int index = 0; index < 2; ++index) {
    auto label = std::make_unique<Gtk::Label>();
    auto segment = std::make_unique<Pressable>(*label, [this, index] {
      if (onSelect_) onSelect_(index);
    });
    segment->set_size_request(-1, kHeight);
    row_.pack_start(*segment, Gtk::PACK_EXPAND_WIDGET);
    labels_.push_back(std::move(label));
    segments_.push_back(std::move(segment));
  }
  std::vector<Pressable*> members;
  for (auto& segment : segments_) members.push_back(segment.get());
  makeRadioGroup(members);
  add_overlay(row_);
  slide_.onTick([this](double) { track_.queue_draw(); });
  retranslate();
  restyle();
  Localization::instance().signal_changed().connect(sigc::mem_fun(*this, &PlanKindSwitch::retranslate));
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &PlanKindSwitch::restyle));
  show_all_children();
}

PlanKindSwitch::~PlanKindSwitch() = default;

void PlanKindSwitch::select(int index) {
  if (index == selected_) return;
  // Read before to_ and the slide change, so a reversal starts from where the highlight is. Tapped
  // back at 0.6 on the way to 1, it runs from 0.6 to 0 without a jump.
  from_ = highlightPosition();
  to_ = index;
  selected_ = index;
  slide_.setValue(0);
  slide_.forward(kSlide);
  restyle();
}

double PlanKindSwitch::highlightPosition() const {
  return from_ + (to_ - from_) * applyCurve(Curve::EaseOutCubic, slide_.value());
}

void PlanKindSwitch::retranslate() {
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->set_text(tr(kLabelKeys[i]));
    segments_[i]->setAccessibleName(labels_[i]->get_text());
  }
}

void PlanKindSwitch::restyle() {
  const ColorScheme& scheme = Theme::instance().scheme();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const bool chosen = static_cast<int>(i) == selected_;
    segments_[i]->setChecked(chosen);
    setTextStyle(*labels_[i], 14, chosen ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL,
                 chosen ? scheme.onPrimary : scheme.onSurfaceVariant);
  }
  track_.queue_draw();
}

bool PlanKindSwitch::drawTrack(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const double width = track_.get_allocated_width();
  roundedRectangle(cr, 0, 0, width, kHeight, kTrackRadius);
  setSource(cr, scheme.dark() ? Color{1, 1, 1, 0.08} : Color{0, 0, 0, 0.05});
  cr->fill();
  // At a width of 206 each segment is (206 - 6) / 2 = 100 wide; position 1 starts at 3 + 100 = 103
  // and ends at 203, 3 short of the edge.
  const double segmentWidth = (width - 2 * kInset) / 2;
  roundedRectangle(cr, kInset + highlightPosition() * segmentWidth, kInset, segmentWidth,
                   kHeight - 2 * kInset, kHighlightRadius);
  setSource(cr, scheme.primary);
  cr->fill();
  return true;
}

}  // namespace app
