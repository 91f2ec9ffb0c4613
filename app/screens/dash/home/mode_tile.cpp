#include "app/screens/dash/home/mode_tile.h"

#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

ModeTile::ModeTile(const Glib::ustring& title, const std::string& symbol, double s,
                   std::function<void()> onTap)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), s_(s), badge_(38 * s, 11), icon_(symbol, 19) {
  badge_.setContent(icon_);
  title_.set_text(title);
  title_.set_xalign(0);
  value_.set_xalign(0);
  value_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  texts_.set_spacing(1);
  texts_.set_valign(Gtk::ALIGN_CENTER);
  texts_.pack_start(title_, Gtk::PACK_SHRINK);
  texts_.pack_start(value_, Gtk::PACK_SHRINK);
  dot_.set_size_request(8, 8);
  gtk_widget_set_has_window(GTK_WIDGET(dot_.gobj()), FALSE);  // the Pressable takes the pointer
  dot_.set_valign(Gtk::ALIGN_CENTER);
  dot_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const ColorScheme& scheme = Theme::instance().scheme();
    const Color color = on_ ? kStatusGood : scheme.outline.withAlpha(0.25);
    cr->arc(4, 4, 4, 0, 2 * M_PI);
    cr->set_source_rgba(color.r, color.g, color.b, color.a);
    cr->fill();
    return true;
  });
  row_.set_spacing(0);
  row_.pack_start(badge_, Gtk::PACK_SHRINK);
  texts_.set_margin_start(scaled(12, s));
  row_.pack_start(texts_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_end(dot_, Gtk::PACK_SHRINK);
  card_ = std::make_unique<AppCard>(row_, 0);
  // After the card, which sets even insets: these are wider than tall.
  row_.set_margin_start(scaled(14, s));
  row_.set_margin_end(scaled(14, s));
  row_.set_margin_top(scaled(11, s));
  row_.set_margin_bottom(scaled(11, s));
  pressable_ = std::make_unique<Pressable>(*card_, std::move(onTap), false);
  // A switch to assistive tools: the title names it, its state is the
  // checked flag (the state text under the title is its description).
  pressable_->setAccessibleName(title);
  pressable_->setAccessibleRole(Atk::ROLE_TOGGLE_BUTTON);
  pressable_->setChecked(false);
  pack_start(*pressable_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &ModeTile::repaint));
  repaint();
}

void ModeTile::update(bool on, bool tappable, bool busy) {
  on_ = on;
  // Both states look the same; only the cursor and the press tell them apart.
  pressable_->setEnabled(tappable);
  pressable_->setChecked(on);
  pressable_->setBusy(busy);
  repaint();
}

void ModeTile::repaint() {
  const ColorScheme& scheme = Theme::instance().scheme();
  const Color state = on_ ? kStatusGood : scheme.onSurfaceVariant;
  badge_.setFill(state.withAlpha(0.10));
  icon_.setColor(state);
  setTextStyle(title_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.outline);
  value_.set_text(tr(on_ ? "common.enabled" : "common.disabled"));
  setTextStyle(value_, 13 * s_, Pango::WEIGHT_SEMIBOLD,
               strongText(scheme));
  // The dot reads on_ and the theme only while drawing, so it needs a redraw to follow either.
  dot_.queue_draw();
}

}  // namespace app
