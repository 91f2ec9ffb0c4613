// The one place that names the application library's entry. Kept apart from
// app_view.cpp so that programs using AppView with an entry of their own (the
// tests) do not need appcore::main to link.
#include "embedding/entry_point.h"

namespace embedding {

AppView::AppView(Project project) : AppView(std::move(project), &appcore::main) {}

}  // namespace embedding
