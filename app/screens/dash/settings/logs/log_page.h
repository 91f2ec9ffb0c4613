#pragma once
// The debug log: the in-memory log as it stood when the page opened (or was
// last refreshed), oldest first with the newest in view, in selectable text.
// The top bar copies the whole log in compressed form, saves it as plain
// text to a file of the user's choice, or clears it.
#include <gtkmm.h>

#include <string>
#include <vector>

#include "app/components/kit/pressable.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/sub_page_frame.h"
#include "app/services/log/log_entry.h"

namespace app {

class LogPage : public SubPageFrame {
 public:
  LogPage();
  ~LogPage() override;

  void _refresh();
  void _copyAll();
  void _clearAll();
  // Asks where to save (the desktop's file chooser), then saves there.
  void saveToFile();
  // Writes the plain-text log to `path` in one piece: a failed write leaves
  // an existing file as it was.
  Task<void> saveTo(std::string path);

  const std::vector<LogEntry>& snapshot() const { return snapshot_; }
  Gtk::TextView& text() { return text_; }
  Gtk::ScrolledWindow& scroller() { return scroller_; }

 private:
  void fill();
  void tint();
  void keepAtEnd();

  std::vector<LogEntry> snapshot_;
  bool atEnd_ = false;
  Gtk::Overlay stage_;
  Gtk::Stack faces_;
  Gtk::Label empty_;
  Gtk::ScrolledWindow scroller_;
  Gtk::TextView text_;
  Glib::RefPtr<Gtk::TextTag> timeTag_;
  Glib::RefPtr<Gtk::TextTag> letterTags_[5];
  Gtk::Box refreshFace_;
  Glib::RefPtr<Gtk::FileChooserNative> chooser_;
  Lifetime lifetime_;
};

}  // namespace app
