#pragma once
// Finds and loads the HTML view's module (libhtml_view.so, with litehtml),
// so that nothing of it is mapped until a panel text in HTML is shown.
#include <optional>
#include <string>

#include "html_module/html_module.h"

namespace app {

struct HtmlViewEntries {
  HtmlViewNew newView;
  HtmlViewSetBaseCss setBaseCss;
  HtmlViewHeightForWidth heightForWidth;
};

class HtmlViewModule {
 public:
  // The entries, the module loaded on the first call (GModule keeps it for
  // the process); none, with the reason logged, when it is missing or
  // incomplete.
  static std::optional<HtmlViewEntries> entries();
  // Where the module is looked for: by default next to the library this
  // code is in (the bundle's lib folder). Programs that link the app's code
  // themselves, the tests, name the built module here.
  static void useModuleAt(std::string path);
  static std::string path();
};

// What a click on a link in an HTML view does: web pages and mail open
// with the desktop's handler, nothing else does.
void openPanelLink(const char* url);

}  // namespace app
