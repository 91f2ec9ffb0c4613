#pragma once
// The sheet that opens a ticket: a subject, the message, and a button that
// sends both. It closes with `true` once the panel has the ticket; a failure
// leaves it open with what was typed.
#include <gtkmm.h>

#include "app/components/kit/app_button.h"
#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/kit/field_hint.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"

namespace app {

class PanelSession;
class SheetHandle;

class TicketCreateSheet : public BottomSheetWrapper {
 public:
  TicketCreateSheet(SheetHandle& handle, PanelSession& panel);
  ~TicketCreateSheet() override;

  bool submitting() const { return submitting_; }

 private:
  void submit();
  Task<void> send(std::string subject, std::string message);
  void setSubmitting(bool submitting);

  SheetHandle& handle_;
  PanelSession& panel_;
  bool submitting_ = false;
  Gtk::Label title_;
  Gtk::Entry subject_;
  FieldHint subjectField_;
  Gtk::ScrolledWindow contentScroll_;
  Gtk::TextView content_;
  FieldHint contentField_;
  AppButton button_;
  Lifetime lifetime_;  // last: ends before the widgets its task touches
};

}  // namespace app
