// The test programs link the app's code themselves, so the HTML view's
// module is not beside it: they use the one just built.
#include "app/components/html_view_module.h"

namespace {

const bool kUsesTheBuiltModule = (app::HtmlViewModule::useModuleAt(HTML_MODULE_PATH), true);

}  // namespace
