#include "app/components/mode_picker.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/rounded_path.h"
#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"

namespace app {

namespace {
constexpr int kInset = 3;
constexpr auto kSlide = std::chrono::milliseconds(220);

std::string lowered(const std::string& text) {
  gchar* folded = g_utf8_strdown(text.c_str(), -1);
  std::string result = folded;
  g_free(folded);
  return result;
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Color& c) {
  cr->set_source_rgba(c.r, c.g, c.b, c.a);
}
}  // namespace

// Only these exact spellings are known, although selectedIndex() ignores case: "RULE" would show
// the question mark and its own name.
ModeInfo _modeInfo(const std::string& mode) {
  if (mode == "rule" || mode == "Rule") return {"alt_route", tr("settings.rule_mode")};
  if (mode == "global" || mode == "Global") return {"public", tr("settings.global_mode")};
  return {"help_outline", mode};
}

// A missing `current` is compared as an empty string. "GLOBAL" in {"rule", "global"} gives 1. The
// result is 0 for an empty list too, so it does not prove that a mode exists at that index.
int ModePicker::selectedIndex(const std::optional<std::string>& current,
                              const std::vector<std::string>& modes) {
  if (modes.empty()) return 0;
  const std::string wanted = lowered(current.value_or(""));
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (lowered(modes[i]) == wanted) return static_cast<int>(i);
  }
  return 0;
}

ModePicker::ModePicker(std::optional<std::string> current, std::vector<std::string> modes, bool busy,
                       OnSelect onSelect, Describe describe)
    : modes_(std::move(modes)),
      busy_(busy),
      onSelect_(std::move(onSelect)),
      describe_(std::move(describe)),
      slide_(*this, 1),
      keys_(
          row_,
          [this] {
            std::vector<Gtk::Widget*> items;
            for (Pressable* segment : segments()) items.push_back(segment);
            return items;
          },
          [this] { return selected_; },
          [this](int index) {
            if (!busy_ && onSelect_) onSelect_(modes_.at(static_cast<std::size_t>(index)));
          }) {
  selected_ = selectedIndex(current, modes_);
  from_ = to_ = selected_;
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  track_.signal_draw().connect(sigc::mem_fun(*this, &ModePicker::drawTrack));
  add(track_);
  row_.set_margin_start(kInset);
  row_.set_margin_end(kInset);
  add_overlay(row_);
  slide_.onTick([this](double) { track_.queue_draw(); });
  rebuildSegments();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &ModePicker::restyle));
  show_all();
}

void ModePicker::update(std::optional<std::string> current, std::vector<std::string> modes,
                        bool busy) {
  // Compared before modes_ is overwritten by the move below.
  const bool listChanged = modes != modes_;
  modes_ = std::move(modes);
  busy_ = busy;
  const int next = selectedIndex(current, modes_);
  if (next != selected_) {
    // A slide cut short goes on from where the thumb is now. On the way from 0 to 2 at an eased
    // 0.5, from_ becomes 1. This must be worked out before to_ and the value of slide_ change.
    from_ = from_ + (to_ - from_) * applyCurve(Curve::EaseOutCubic, slide_.value());
    to_ = next;
    selected_ = next;
    slide_.setValue(0);
    slide_.forward(kSlide);
  }
  if (listChanged) {
    // Ends in restyle() itself, so either branch applies the new busy state and selection.
    rebuildSegments();
  } else {
    restyle();
  }
}

// Slot 1 lies at 1 * 76 + 3 = 79; during a slide the slot is a fraction.
double ModePicker::thumbX() const {
  const double slot = from_ + (to_ - from_) * applyCurve(Curve::EaseOutCubic, slide_.value());
  return slot * kSegmentWidth + kInset;
}

// The cast relies on row_ holding nothing but the Pressables that rebuildSegments() packs, in the
// order of modes_.
std::vector<Pressable*> ModePicker::segments() {
  std::vector<Pressable*> segments;
  for (Gtk::Widget* child : row_.get_children()) segments.push_back(static_cast<Pressable*>(child));
  return segments;
}

void ModePicker::rebuildSegments() {
  for (Gtk::Widget* child : row_.get_children()) row_.remove(*child);
  const int n = std::max<int>(1, static_cast<int>(modes_.size()));
  set_size_request(n * kSegmentWidth + 2 * kInset, kHeight);
  for (const auto& mode : modes_) {
    const ModeInfo info = describe_(mode);
    auto* face = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4));
    face->set_halign(Gtk::ALIGN_CENTER);
    face->set_valign(Gtk::ALIGN_CENTER);
    face->pack_start(*Gtk::manage(new Icon(info.symbol, 14)), Gtk::PACK_SHRINK);
    face->pack_start(*Gtk::manage(new Gtk::Label(info.label)), Gtk::PACK_SHRINK);
    auto* segment = Gtk::manage(new Pressable(*face, [this, mode] {
      if (!busy_ && onSelect_) onSelect_(mode);
    }));
    segment->set_size_request(kSegmentWidth, kHeight);
    segment->setAccessibleName(info.label);
    row_.pack_start(*segment, Gtk::PACK_SHRINK);
  }
  makeRadioGroup(segments());
  row_.show_all();
  restyle();
}

void ModePicker::restyle() {
  const ColorScheme& scheme = Theme::instance().scheme();
  set_opacity(busy_ ? 0.6 : 1.0);
  int index = 0;
  for (Pressable* segment : segments()) {
    segment->setEnabled(!busy_);
    const bool chosen = index++ == selected_;
    segment->setChecked(chosen);
    segment->setBusy(busy_);
    auto* face = static_cast<Gtk::Box*>(segment->get_child());
    auto children = face->get_children();
    const Color color = chosen ? scheme.onSurface : scheme.onSurfaceVariant;
    static_cast<Icon*>(children[0])->setColor(color);
    auto* label = static_cast<Gtk::Label*>(children[1]);
    Pango::AttrList attributes;
    auto size = Pango::Attribute::create_attr_size_absolute(11 * PANGO_SCALE);
    attributes.insert(size);
    auto weight = Pango::Attribute::create_attr_weight(chosen ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL);
    attributes.insert(weight);
    auto foreground = Pango::Attribute::create_attr_foreground(
        static_cast<guint16>(color.r * 65535), static_cast<guint16>(color.g * 65535),
        static_cast<guint16>(color.b * 65535));
    attributes.insert(foreground);
    label->set_attributes(attributes);
  }
  track_.queue_draw();
}

// Paints from back to front: track, shadow (light theme only), thumb. The thumb is 32 - 6 = 26
// high, and its shadow sits one pixel lower.
bool ModePicker::drawTrack(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool dark = Theme::instance().scheme().dark();
  const double width = track_.get_allocated_width();
  roundedRectangle(cr, 0, 0, width, kHeight, 9);
  setSource(cr, dark ? Color{1, 1, 1, 0.08} : Color{0, 0, 0, 0.06});
  cr->fill();
  const double x = thumbX();
  if (!dark) {
    // A soft shadow under the white thumb.
    roundedRectangle(cr, x, kInset + 1, kSegmentWidth, kHeight - 2 * kInset, 7);
    setSource(cr, Color{0, 0, 0, 0.08});
    cr->fill();
  }
  roundedRectangle(cr, x, kInset, kSegmentWidth, kHeight - 2 * kInset, 7);
  setSource(cr, dark ? Color{1, 1, 1, 0.18} : Color{1, 1, 1, 1});
  cr->fill();
  return true;
}

ModePicker* buildModePicker(std::optional<std::string> current, std::vector<std::string> modes,
                            bool busy, ModePicker::OnSelect onSelect) {
  return Gtk::manage(new ModePicker(std::move(current), std::move(modes), busy, std::move(onSelect)));
}

}  // namespace app
