#include "app/screens/dash/purchase/choice_tile.h"

#include "app/components/kit/rounded_path.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Color& c) {
  cr->set_source_rgba(c.r, c.g, c.b, c.a);
}

}  // namespace

ChoiceTile::ChoiceTile(Marking marking, double radius, int paddingX, int paddingY,
                       const Glib::ustring& accessibleName, std::function<void()> onTap)
    : marking_(marking), radius_(radius) {
  // Margins of the content, not of the surface: the surface is drawn over
  // its whole allocation.
  content_.set_margin_start(paddingX);
  content_.set_margin_end(paddingX);
  content_.set_margin_top(paddingY);
  content_.set_margin_bottom(paddingY);
  surface_.pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  pressable_ = std::make_unique<Pressable>(surface_, std::move(onTap));
  pressable_->setAccessibleName(accessibleName);
  // One of its kind is chosen at a time: a radio item.
  pressable_->setAccessibleRole(Atk::ROLE_RADIO_BUTTON);
  pressable_->setChecked(false);
  pack_start(*pressable_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  Theme::instance().signal_changed().connect(
      sigc::track_obj([this] { surface_.queue_draw(); }, *this));
}

void ChoiceTile::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  pressable_->setChecked(selected);
  surface_.queue_draw();
}

bool ChoiceTile::Surface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const bool dark = scheme.dark();
  const double w = get_allocated_width(), h = get_allocated_height();
  Color fill = dark ? Color{1, 1, 1, 0.06} : Color{0, 0, 0, 0.035};
  std::optional<Color> outline = dark ? Color{1, 1, 1, 0.10} : Color{0, 0, 0, 0.08};
  double lineWidth = 1;
  // Filled replaces the surface colour and drops the outline; Outlined keeps a faint tint and
  // strengthens the line instead.
  if (tile_.selected_ && tile_.marking_ == Marking::Filled) {
    fill = scheme.primary;
    outline.reset();
  } else if (tile_.selected_) {
    fill = scheme.primary.withAlpha(dark ? 0.16 : 0.08);
    outline = scheme.primary;
    lineWidth = 1.5;
  }
  // A stroke lies half on each side of its path, so the path is inset by half the line width: 0.75
  // for a line of 1.5. Otherwise the outer half would be clipped at the edge.
  roundedRectangle(cr, lineWidth / 2, lineWidth / 2, w - lineWidth, h - lineWidth, tile_.radius_);
  setSource(cr, fill);
  if (outline) {
    // fill() would clear the path, leaving nothing to stroke.
    cr->fill_preserve();
    setSource(cr, *outline);
    cr->set_line_width(lineWidth);
    cr->stroke();
  } else {
    cr->fill();
  }
  // The base class draws the children, so it comes last to put the content above the surface.
  return Gtk::Box::on_draw(cr);
}

void fillChipGrid(Gtk::FlowBox& grid, const std::vector<ChoiceTile*>& tiles) {
  constexpr int kPerLine = 3, kGap = 10;
  grid.set_selection_mode(Gtk::SELECTION_NONE);
  grid.set_homogeneous(true);
  grid.set_min_children_per_line(kPerLine);
  grid.set_max_children_per_line(kPerLine);
  grid.set_row_spacing(kGap);
  grid.set_column_spacing(kGap);
  for (ChoiceTile* tile : tiles) grid.add(*tile);
  for (Gtk::Widget* cell : grid.get_children()) {
    cell->set_can_focus(false);
    // Only a place to assistive tools too: the tile inside is the choice.
    cell->get_accessible()->set_role(Atk::ROLE_FILLER);
  }
}

}  // namespace app
