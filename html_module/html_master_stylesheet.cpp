#include "html_module/html_master_stylesheet.h"

namespace app {

const char* htmlMasterStylesheet() {
  return R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame,
frameset, h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu,
pre, article, aside, details, figcaption, figure, footer, header, hgroup,
main, nav, section, summary, legend {
  display: block;
}

head, script, style, title, meta, link, base, template, noscript, [hidden] {
  display: none;
}

li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
br { display: block; }

body { margin: 8px; }
p, blockquote, dl, fieldset, form, ol, ul, dir, menu, figure, pre {
  margin: 1em 0;
}
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }

h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.83em 0; }
h3 { font-size: 1.17em; margin: 1em 0; }
h4 { margin: 1.33em 0; }
h5 { font-size: 0.83em; margin: 1.67em 0; }
h6 { font-size: 0.67em; margin: 2.33em 0; }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold; }

i, cite, em, var, address, dfn { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
mark { background-color: yellow; color: black; }
nobr { white-space: nowrap; }

hr {
  margin: 0.5em 0;
  color: gray;
  border-style: inset;
  border-width: 1px;
  border-color: gray;
}

ol, ul, dir, menu { padding-left: 40px; }
ul, dir, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square; }
ol ol, ul ol, ol ul, ul ul { margin-top: 0; margin-bottom: 0; }

a[href] { text-decoration: underline; cursor: pointer; }
)css";
}

}  // namespace app
