#pragma once
// Screen information (ScreenInfo): the monitors of a GDK display with their
// bounds and work areas, the primary one and the pointer position.
#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

// The index of the monitor holding the point (logical pixels); the primary
// monitor when none does (`primary` -1: none, then the first); -1 when there
// are no monitors.
int pickMonitor(const std::vector<GdkRectangle>& geometries, int primary, int x, int y);
// pickMonitor() over the display's monitors.
GdkMonitor* monitorAt(GdkDisplay* display, int x, int y);
// The pointer's position on its screen (logical pixels).
std::pair<int, int> pointerPosition(GdkDisplay* display);

class ScreenRetrieverPlugin final : public embedding::ScreenInfo {
 public:
  // `display` nullptr: the default display at the time of each call.
  explicit ScreenRetrieverPlugin(GdkDisplay* display = nullptr);
  ~ScreenRetrieverPlugin() override;
  ScreenRetrieverPlugin(const ScreenRetrieverPlugin&) = delete;
  ScreenRetrieverPlugin& operator=(const ScreenRetrieverPlugin&) = delete;

  std::vector<embedding::Display> displays() const override;
  embedding::Display primaryDisplay() const override;
  std::pair<double, double> cursorPosition() const override;

 private:
  GdkDisplay* display() const;
  GdkDisplay* display_ = nullptr;
};

void registerScreenRetrieverPlugin(embedding::AppView& view);

}  // namespace host
