#pragma once
// The HTML view (a plan's description, a notice), built as a module of its
// own (libhtml_view.so) with litehtml, so that neither is loaded before a
// text from the panel needs it. The application reaches it through these C
// entry points, looked up with GModule.
#include <gtk/gtk.h>

extern "C" {

// A click on a link in the view; the application decides what may open.
typedef void (*HtmlLinkClicked)(const char* url);

// A view of `html` (valid UTF-8, a fragment or a whole document) styled
// with `baseCss` over the browser defaults; `language` ("zh-CN", "en")
// picks `:lang()` rules and where lines may break. The widget is floating,
// as GTK's own constructors give them.
typedef GtkWidget* (*HtmlViewNew)(const char* html, const char* baseCss, const char* language,
                                  HtmlLinkClicked linkClicked);
// A new base style (the theme changed): the document is laid out again.
typedef void (*HtmlViewSetBaseCss)(GtkWidget* view, const char* baseCss);
// The document's height when laid out `width` wide.
typedef int (*HtmlViewHeightForWidth)(GtkWidget* view, int width);

GtkWidget* html_view_new(const char* html, const char* baseCss, const char* language,
                         HtmlLinkClicked linkClicked);
void html_view_set_base_css(GtkWidget* view, const char* baseCss);
int html_view_height_for_width(GtkWidget* view, int width);
}
