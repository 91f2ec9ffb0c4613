#pragma once
// The stylesheet every HTML document of the app starts from: the defaults a
// browser gives HTML (blocks, lists, tables, hidden elements, the spacing of
// paragraphs, headings and lists, emphasis, code and links). The HTML
// renderer ships none of its own.
namespace app {

const char* htmlMasterStylesheet();

}  // namespace app
