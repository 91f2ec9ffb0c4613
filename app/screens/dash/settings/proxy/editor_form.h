#pragma once
// Pieces the proxy settings editors share: the sheet's title, the small
// labels above the fields, and the bottom row of delete and save.
#include <gtkmm.h>

#include <functional>
#include <string>

namespace app {

Gtk::Label& editorTitle(const std::string& text);
Gtk::Label& fieldLabel(const std::string& text);
Gtk::Label& fieldHint(const std::string& text);
// A red outlined `deleteText` button (only when `editing`) and a filled
// save button twice as wide.
Gtk::Box& editorActions(bool editing, const std::string& deleteText, std::function<void()> onDelete,
                        std::function<void()> onSave);

}  // namespace app
