#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/components/kit/field_hint.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::FieldHint;

// An entry and a text view in its scroller, each with its hint; made once
// the display is open.
class FieldHintTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    entry_ = Gtk::make_managed<Gtk::Entry>();
    entryHint_ = Gtk::make_managed<FieldHint>(*entry_, "Subject");
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    view_ = Gtk::make_managed<Gtk::TextView>();
    scroller->add(*view_);
    viewHint_ = Gtk::make_managed<FieldHint>(*view_, *scroller, "Message");
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    page->pack_start(*entryHint_, Gtk::PACK_SHRINK);
    page->pack_start(*viewHint_, Gtk::PACK_SHRINK);
    show(*page);
  }

  Gtk::Entry* entry_ = nullptr;
  FieldHint* entryHint_ = nullptr;
  Gtk::TextView* view_ = nullptr;
  FieldHint* viewHint_ = nullptr;
};

// The forms open with the focus in their first field, where GTK's own
// placeholder would vanish; typing and clearing go through the keyboard.
TEST_F(FieldHintTest, TheHintShowsWhileTheFocusedFieldIsEmpty) {
  struct Field {
    const char* name;
    Gtk::Widget& field;
    FieldHint& hint;
  };
  for (const Field& f : {Field{"entry", *entry_, *entryHint_}, Field{"text view", *view_, *viewHint_}}) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.field.get_accessible()->get_name(), f.hint.text()) << "the hint names the field";
    f.field.grab_focus();
    ASSERT_TRUE(f.field.has_focus());
    EXPECT_TRUE(f.hint.shown());
    key(GDK_KEY_a);
    EXPECT_FALSE(f.hint.shown()) << "the typed text covers the hint";
    key(GDK_KEY_BackSpace);
    EXPECT_TRUE(f.hint.shown());
  }
}

TEST_F(FieldHintTest, ABufferWithTextHidesTheHintAndANewHintKeepsTheName) {
  entry_->set_buffer(Gtk::EntryBuffer::create("kept"));
  EXPECT_FALSE(entryHint_->shown());
  entry_->set_buffer(Gtk::EntryBuffer::create());
  EXPECT_TRUE(entryHint_->shown());
  view_->get_buffer()->set_text("draft");
  EXPECT_FALSE(viewHint_->shown());

  entryHint_->setText("Domain");
  EXPECT_EQ(entryHint_->text(), "Domain");
  EXPECT_EQ(entry_->get_accessible()->get_name(), "Subject");
}

}  // namespace
