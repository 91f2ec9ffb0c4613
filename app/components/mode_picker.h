#pragma once
// The segmented control for the core's proxy mode (rule, global, or
// whatever modes the core lists): one 76-wide segment per mode with its
// symbol and label, and a thumb that slides to the chosen one. The owner
// decides what a choice does; while it is applying one the control is
// dimmed and takes no taps.
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/arrow_key_group.h"
#include "app/components/kit/pressable.h"

namespace app {

struct ModeInfo {
  std::string symbol;  // Material symbol name
  std::string label;
};

// "rule"/"Rule" and "global"/"Global" have their own symbol and label; any
// other mode a question mark and its own name.
ModeInfo _modeInfo(const std::string& mode);

class ModePicker : public Gtk::Overlay {
 public:
  using OnSelect = std::function<void(const std::string& mode)>;
  // The symbol and label of a segment; other choices than proxy modes (the
  // theme) bring their own.
  using Describe = std::function<ModeInfo(const std::string& mode)>;

  static constexpr int kSegmentWidth = 76;
  static constexpr int kHeight = 32;

  ModePicker(std::optional<std::string> current, std::vector<std::string> modes, bool busy,
             OnSelect onSelect, Describe describe = _modeInfo);

  // New values from the owner; the thumb slides when the selection moved.
  void update(std::optional<std::string> current, std::vector<std::string> modes, bool busy);

  // The first mode equal to `current` ignoring case; 0 when none is.
  static int selectedIndex(const std::optional<std::string>& current,
                           const std::vector<std::string>& modes);
  int selected() const { return selected_; }
  // Where the thumb is drawn now, from the control's left edge.
  double thumbX() const;
  std::vector<Pressable*> segments();

 private:
  void rebuildSegments();
  void restyle();
  bool drawTrack(const Cairo::RefPtr<Cairo::Context>& cr);

  std::vector<std::string> modes_;
  bool busy_;
  OnSelect onSelect_;
  Describe describe_;
  int selected_ = 0;
  double from_ = 0, to_ = 0;  // thumb slots of the running slide
  Gtk::DrawingArea track_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  AnimationController slide_;
  // One Tab stop; the arrows move the choice along the segments.
  ArrowKeyGroup keys_;
};

// The picker as a managed widget.
ModePicker* buildModePicker(std::optional<std::string> current, std::vector<std::string> modes,
                            bool busy, ModePicker::OnSelect onSelect);

}  // namespace app
