#include "embedding/app_view.h"

#include <exception>

namespace embedding {

AppView::AppView(Project project, EntryPoint entry)
    : project_(std::move(project)), entry_(entry), background_("#000000") {}

AppView::~AppView() {
  entryIdle_.disconnect();
  contentIdle_.disconnect();
  disconnectAfterPaint();
}

void AppView::setBackgroundColor(const Gdk::RGBA& color) {
  background_ = color;
  queue_draw();
}

bool AppView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->save();
  Gdk::Cairo::set_source_rgba(cr, background_);
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->fill();
  cr->restore();
  return Gtk::Overlay::on_draw(cr);
}

void AppView::on_realize() {
  Gtk::Overlay::on_realize();
  connectAfterPaint();
  // The entry runs from the main loop, not from here: the host realizes the
  // view first and registers its plug-ins right after, and the app must find
  // them registered.
  if (!entryScheduled_) {
    entryScheduled_ = true;
    entryIdle_ = Glib::signal_idle().connect(
        [this] {
          runEntry();
          return false;
        },
        Glib::PRIORITY_DEFAULT);
  }
}

void AppView::on_unrealize() {
  disconnectAfterPaint();
  Gtk::Overlay::on_unrealize();
}

void AppView::on_add(Gtk::Widget* child) {
  Gtk::Overlay::on_add(child);
  // Content placed after the entry returned (an app that builds its first
  // page asynchronously): try once the app's current turn is over.
  if (entryDone_ && !firstFrameDone_ && !contentIdle_.connected()) {
    contentIdle_ = Glib::signal_idle().connect(
        [this] {
          produceFirstFrame();
          return false;
        },
        Glib::PRIORITY_DEFAULT);
  }
}

void AppView::on_grab_focus() {
  // The view itself takes no focus (a focusable container would keep Tab
  // from ever reaching its children); the keyboard goes to the first
  // focusable widget of the content. GTK moves focus only among drawn
  // widgets, so while hidden or empty that waits for the view to be mapped.
  if (!get_mapped() || !hasVisibleContent()) {
    focusPending_ = true;
    return;
  }
  focusPending_ = false;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (auto* focus = window->get_focus(); focus && focus->is_ancestor(*this)) return;
  }
  child_focus(Gtk::DIR_TAB_FORWARD);
}

void AppView::on_map() {
  Gtk::Overlay::on_map();
  if (focusPending_) on_grab_focus();
}

bool AppView::hasVisibleContent() {
  for (auto* child : get_children()) {
    if (child->get_visible()) return true;
  }
  return false;
}

void AppView::runEntry() {
  if (entry_ != nullptr) {
    try {
      entry_(project_, *this, registry_);
    } catch (const std::exception& e) {
      g_critical("The application's entry point failed: %s", e.what());
    } catch (...) {
      g_critical("The application's entry point failed");
    }
  }
  entryDone_ = true;
  produceFirstFrame();
}

void AppView::produceFirstFrame() {
  if (firstFrameDone_ || !entryDone_ || !get_realized() || !hasVisibleContent()) return;
  if (get_mapped()) {
    // On screen: the frame clock paints the content in its next frame, and
    // the "after-paint" of that frame emits.
    queue_draw();
    return;
  }
  // Hidden: nothing is painted and the frame clock does not run until the
  // window is mapped. Lay the content out now at the window's size (what GTK
  // does itself when it realizes a hidden window), so the first frame after
  // the host shows the window only has to paint.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(gobj()));
  if (gtk_widget_is_toplevel(top)) {
    GtkRequisition natural;
    gtk_widget_get_preferred_size(top, nullptr, &natural);
    GtkAllocation allocation;
    gtk_widget_get_allocation(top, &allocation);
    if (allocation.width > 1 && allocation.height > 1) gtk_widget_size_allocate(top, &allocation);
  }
  emitFirstFrame();
}

void AppView::emitFirstFrame() {
  firstFrameDone_ = true;
  disconnectAfterPaint();
  contentIdle_.disconnect();
  firstFrame_.emit();
  if (focusPending_) on_grab_focus();
}

void AppView::connectAfterPaint() {
  if (firstFrameDone_ || afterPaintId_ != 0) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
  if (clock == nullptr) return;
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  // gtkmm does not wrap the frame clock's signals.
  afterPaintId_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&AppView::onAfterPaint), this);
}

void AppView::disconnectAfterPaint() {
  if (clock_ == nullptr) return;
  if (afterPaintId_ != 0) g_signal_handler_disconnect(clock_, afterPaintId_);
  afterPaintId_ = 0;
  g_object_unref(clock_);
  clock_ = nullptr;
}

void AppView::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto* view = static_cast<AppView*>(self);
  if (view->firstFrameDone_ || !view->entryDone_) return;
  if (view->get_mapped() && view->hasVisibleContent()) view->emitFirstFrame();
}

}  // namespace embedding
