#pragma once
// The outline of a rounded rectangle on a Cairo context, for the controls
// that paint their own rounded surfaces.
#include <cairomm/context.h>

namespace app {

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, double radius);

}  // namespace app
