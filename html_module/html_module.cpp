#include "html_module/html_module.h"

#include <string>

#include "html_module/html_view.h"

#define HTML_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// "zh-CN" as litehtml's language and culture.
app::HtmlContainer::Language languageOf(const char* tag) {
  const std::string text = tag != nullptr ? tag : "";
  const std::size_t dash = text.find_first_of("-_");
  if (dash == std::string::npos) return {text, {}};
  return {text.substr(0, dash), text.substr(dash + 1)};
}

app::HtmlView& viewOf(GtkWidget* widget) {
  return *static_cast<app::HtmlView*>(Glib::wrap(widget));
}

}  // namespace

HTML_MODULE_ENTRY GtkWidget* html_view_new(const char* html, const char* baseCss,
                                           const char* language, HtmlLinkClicked linkClicked) {
  auto* view = Gtk::make_managed<app::HtmlView>(html, baseCss, languageOf(language),
                                                [linkClicked](const std::string& url) {
                                                  if (linkClicked != nullptr)
                                                    linkClicked(url.c_str());
                                                });
  return GTK_WIDGET(view->gobj());
}

HTML_MODULE_ENTRY void html_view_set_base_css(GtkWidget* view, const char* baseCss) {
  viewOf(view).setBaseCss(baseCss);
}

HTML_MODULE_ENTRY int html_view_height_for_width(GtkWidget* view, int width) {
  return viewOf(view).heightForWidth(width);
}
