#include "app/components/kit/cached_surface_box.h"

#include "app/components/theme/theme.h"

namespace app {

CachedSurfaceBox::CachedSurfaceBox(Gtk::Orientation orientation, const char* styleClass)
    : Gtk::Box(orientation) {
  get_style_context()->add_class(styleClass);
  followBrightness();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &CachedSurfaceBox::followBrightness));
}

void CachedSurfaceBox::followBrightness() {
  auto style = get_style_context();
  if (Theme::instance().scheme().dark()) {
    style->add_class("oc-dark");
  } else {
    style->remove_class("oc-dark");
  }
}

void CachedSurfaceBox::on_style_updated() {
  Gtk::Box::on_style_updated();
  surface_ = Cairo::RefPtr<Cairo::ImageSurface>();
}

bool CachedSurfaceBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paintSurface(cr);
  // What GtkBox draws after its own surface: the children, in order.
  for (Gtk::Widget* child : get_children()) propagate_draw(*child, cr);
  return false;
}

void CachedSurfaceBox::paintSurface(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gtk::Allocation allocation = get_allocation();
  const int width = allocation.get_width(), height = allocation.get_height();
  if (width <= 0 || height <= 0) return;
  // The shadow reaches past the allocation: the clip GTK gave the box
  // covers it, in the parent's coordinates like the allocation.
  Gtk::Allocation clip = get_clip();
  clip.set_x(clip.get_x() - allocation.get_x());
  clip.set_y(clip.get_y() - allocation.get_y());
  const int scale = get_scale_factor();
  const bool same = surface_ && surfaceWidth_ == width && surfaceHeight_ == height &&
                    surfaceScale_ == scale && surfaceClip_.get_x() == clip.get_x() &&
                    surfaceClip_.get_y() == clip.get_y() && surfaceClip_.get_width() == clip.get_width() &&
                    surfaceClip_.get_height() == clip.get_height();
  if (!same) {
    surface_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, clip.get_width() * scale,
                                           clip.get_height() * scale);
    cairo_surface_set_device_scale(surface_->cobj(), scale, scale);
    auto painter = Cairo::Context::create(surface_);
    painter->translate(-clip.get_x(), -clip.get_y());
    auto style = get_style_context();
    style->render_background(painter, 0, 0, width, height);
    style->render_frame(painter, 0, 0, width, height);
    surface_->flush();
    surfaceWidth_ = width;
    surfaceHeight_ = height;
    surfaceScale_ = scale;
    surfaceClip_ = clip;
    ++surfaceRenders_;
  }
  cr->save();
  cr->set_source(surface_, clip.get_x(), clip.get_y());
  cr->paint();
  cr->restore();
}

}  // namespace app
