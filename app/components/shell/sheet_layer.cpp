#include "app/components/shell/sheet_layer.h"

#include <algorithm>

#include "app/components/shell/sheet_entry.h"

namespace app {

SheetLayer::SheetLayer(Gtk::Overlay& view) : view_(view) {
  layer_.get_style_context()->add_class("oc-sheet-layer");
  layer_.signal_get_child_position().connect(sigc::mem_fun(*this, &SheetLayer::place), false);
  view_.add_overlay(layer_);
  // Hidden while no sheet is open: a shown overlay child swallows clicks
  // even when there is nothing visible in it.
  layer_.hide();
  view_.signal_focus().connect(sigc::mem_fun(*this, &SheetLayer::keepFocusInside), false);
}

SheetLayer::~SheetLayer() {
  std::vector<Deferred<std::any>> waiting;
  for (auto& entry : entries_) waiting.push_back(entry->outcome());
  entries_.clear();
  // Whoever awaits a sheet wakes with none once the sheets are gone.
  for (auto& outcome : waiting) outcome.resolve(std::any{});
}

Task<std::any> SheetLayer::show(SheetBuilder builder) {
  Deferred<std::any> outcome = open(std::move(builder));
  std::any value = co_await outcome;
  co_return value;
}

bool SheetLayer::showing() const {
  return !entries_.empty();
}

void SheetLayer::dismissTop() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if ((*it)->open()) {
      (*it)->close();
      return;
    }
  }
}

Deferred<std::any> SheetLayer::open(SheetBuilder builder) {
  auto created = std::make_unique<SheetEntry>([this](SheetEntry& entry) { finish(entry); });
  SheetControl& control = *controls_.emplace_back(std::make_unique<SheetControl>(*created));
  created->build(builder, control);
  Deferred<std::any> outcome = created->outcome();
  if (!created->open()) {
    // The builder closed it already: it never appears.
    outcome.resolve(created->takeResult());
    return outcome;
  }
  SheetEntry& entry = *created;
  entries_.push_back(std::move(created));
  // Each sheet brings its own scrim, so a sheet over a sheet dims the first.
  layer_.add_overlay(entry.scrim());
  layer_.add_overlay(entry.panel());
  layer_.show();
  entry.present(dynamic_cast<Gtk::Window*>(view_.get_toplevel()));
  return outcome;
}

bool SheetLayer::place(Gtk::Widget* child, Gdk::Rectangle& allocation) {
  for (auto& entry : entries_) {
    if (&entry->panel() != child) continue;
    allocation = entry->placement(layer_.get_allocated_width(), layer_.get_allocated_height());
    return true;
  }
  return false;
}

void SheetLayer::finish(SheetEntry& entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&entry](const auto& e) { return e.get() == &entry; });
  if (it == entries_.end()) return;
  std::unique_ptr<SheetEntry> closed = std::move(*it);
  entries_.erase(it);
  // Gtk::Bin hides the Container overload that takes a child.
  Gtk::Container& layer = layer_;
  layer.remove(closed->scrim());
  layer.remove(closed->panel());
  if (entries_.empty()) layer_.hide();
  closed->restoreFocus();
  Deferred<std::any> outcome = closed->outcome();
  std::any value = closed->takeResult();
  closed.reset();
  // Last: the opener may go on at once, even open the next sheet.
  outcome.resolve(std::move(value));
}

bool SheetLayer::keepFocusInside(Gtk::DirectionType direction) {
  if (entries_.empty()) return false;
  entries_.back()->cycleFocus(direction);
  return true;
}

}  // namespace app
