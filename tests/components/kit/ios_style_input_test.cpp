#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/ios_style_input.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::IosStyleInput;
using app::TextInputAction;

class IosStyleInputTest : public kit_test::KitTest {
 protected:
  // The order of the inputs is the order on the page, which decides the field that Next moves to.
  void place(const std::vector<IosStyleInput*>& inputs) {
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    for (auto* input : inputs) page->pack_start(*input, Gtk::PACK_SHRINK);
    show(*page);
  }

  // The eye: the one Pressable inside the input.
  static app::Pressable* eyeOf(Gtk::Widget& widget) {
    // Depth-first search that stops at the first Pressable; nullptr means the input has none,
    // which is what plain inputs are expected to give.
    if (auto* pressable = dynamic_cast<app::Pressable*>(&widget)) return pressable;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (auto* child : container->get_children()) {
        if (auto* found = eyeOf(*child)) return found;
      }
    }
    return nullptr;
  }
};

TEST_F(IosStyleInputTest, ThePasswordEyeShowsAndHidesTheText) {
  auto* input = Gtk::make_managed<IosStyleInput>("Password", true);
  place({input});
  input->setText("s3cret");
  EXPECT_TRUE(input->obscured());
  // U+2022 is the bullet drawn in place of each character.
  EXPECT_EQ(input->entry().get_invisible_char(), gunichar(0x2022));
  EXPECT_EQ(input->get_allocated_height(), 48);

  auto* eye = eyeOf(*input);
  ASSERT_NE(eye, nullptr);
  // The same icon pointer is read again after both clicks, so the eye must rename its icon and not
  // replace it.
  auto* icon = dynamic_cast<app::Icon*>(eye->get_child());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->name(), "visibility_off");

  click(*eye);
  EXPECT_FALSE(input->obscured());
  EXPECT_EQ(icon->name(), "visibility");
  EXPECT_EQ(input->text(), "s3cret") << "showing the text must not change it";

  click(*eye);
  EXPECT_TRUE(input->obscured());
  EXPECT_EQ(icon->name(), "visibility_off");
}

TEST_F(IosStyleInputTest, PlainInputsShowTheirTextAndHaveNoEye) {
  auto* input = Gtk::make_managed<IosStyleInput>("E-mail");
  place({input});
  EXPECT_FALSE(input->obscured());
  EXPECT_EQ(eyeOf(*input), nullptr);
  EXPECT_EQ(input->entry().get_accessible()->get_name(), "E-mail");
}

TEST_F(IosStyleInputTest, TheHintStaysWhileTheEmptyFieldHasTheFocus) {
  // The forms open with the focus in their first field; GTK's own
  // placeholder would vanish there and leave an unlabelled box.
  auto buffer = Gtk::EntryBuffer::create();
  buffer->set_text("kept");
  auto* email = Gtk::make_managed<IosStyleInput>("E-mail", false, TextInputAction::Done,
                                                 std::nullopt, buffer);
  place({email});
  EXPECT_FALSE(email->hintShown()) << "a form's own text covers the hint";
  email->entry().grab_focus();
  ASSERT_TRUE(email->entry().has_focus());
  email->setText("");
  EXPECT_TRUE(email->hintShown());
  EXPECT_EQ(email->hint(), "E-mail");
  email->setText("a");
  EXPECT_FALSE(email->hintShown());
  email->setHint("Domain");
  email->setText("");
  EXPECT_TRUE(email->hintShown());
  EXPECT_EQ(email->hint(), "Domain");
}

TEST_F(IosStyleInputTest, EnterSubmitsTheTextAndNextMovesToTheFollowingField) {
  std::vector<Glib::ustring> submitted;
  auto* email = Gtk::make_managed<IosStyleInput>(
      "E-mail", false, TextInputAction::Next, app::KeyboardKind::Email,
      Glib::RefPtr<Gtk::EntryBuffer>(),
      [&](const Glib::ustring& text) { submitted.push_back(text); });
  auto* password = Gtk::make_managed<IosStyleInput>(
      "Password", true, TextInputAction::Done, std::nullopt, Glib::RefPtr<Gtk::EntryBuffer>(),
      [&](const Glib::ustring& text) { submitted.push_back(text); });
  place({email, password});
  EXPECT_EQ(email->entry().get_input_purpose(), Gtk::INPUT_PURPOSE_EMAIL);
  // No keyboard kind was passed for this field, so the password purpose has to follow from the
  // field being obscured.
  EXPECT_EQ(password->entry().get_input_purpose(), Gtk::INPUT_PURPOSE_PASSWORD);

  email->setText("user@example.com");
  email->entry().grab_focus();
  key(GDK_KEY_Return);
  ASSERT_EQ(submitted, std::vector<Glib::ustring>{"user@example.com"});
  EXPECT_TRUE(password->entry().has_focus());

  password->setText("pw");
  // Keys go to the window and from there to the focused widget, so this reaches the password field
  // because Next moved the focus there.
  key(GDK_KEY_Return);
  EXPECT_EQ(submitted, (std::vector<Glib::ustring>{"user@example.com", "pw"}));
  EXPECT_TRUE(password->entry().has_focus()) << "Done keeps the focus where it is";
}

TEST_F(IosStyleInputTest, ASharedBufferKeepsTheTextOfTheForm) {
  // Filled before the input exists: the first check shows that the input takes over the buffer's
  // text without clearing it, the second that typing writes back to the same buffer.
  auto buffer = Gtk::EntryBuffer::create();
  buffer->set_text("kept");
  auto* input =
      Gtk::make_managed<IosStyleInput>("Code", false, TextInputAction::Done, std::nullopt, buffer);
  place({input});
  EXPECT_EQ(input->text(), "kept");
  input->setText("typed");
  EXPECT_EQ(buffer->get_text(), "typed");
}

}  // namespace
