// The error screen on its own: handing the log to support, live chat only
// when the build has it, and the keyboard.
#include <gtest/gtest.h>
#include <zlib.h>

#include <gdk/gdkkeysyms.h>

#include <set>

#include "app/platform/clipboard.h"
#include "app/platform/localization.h"
#include "app/screens/error_screen.h"
#include "app/screens/dash/settings/chat/crisp_helper.h"
#include "app/services/log/app_logger.h"
#include "app/services/log/log_buffer.h"
#include "tests/app/startup_harness.h"
#include "tests/support/loop.h"

namespace startup_test {
namespace {

using app::tr;
using testing_support::pumpUntil;

// Inflates a gzip member in memory, up to 4096 bytes per turn. The loop goes on while zlib returns
// Z_OK. Complete data ends it with Z_STREAM_END; truncated or damaged data ends it with another
// status, which fails the expectation while the text gathered so far is still returned.
std::string gunzip(const std::string& compressed) {
  z_stream stream{};
  // 15 selects the largest window, 32 KB, and adding 16 makes zlib expect a gzip header and
  // trailer instead of its own format.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);  // gzip member
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[4096];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the space zlib left unused: with 1000 of 4096 bytes left, 3096 are appended.
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// The wait runs the main loop until the clipboard's owner answers. It gives null when there is no
// text, which becomes an empty string here, and g_free accepts that null too.
std::string clipboardText() {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

class ErrorScreenTest : public StartupHarness {
 protected:
  void SetUp() override {
    StartupHarness::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check a page would
    // be built on a harness that is not ready.
    if (IsSkipped()) return;
    auto page = std::make_unique<app::ErrorScreen>(
        tr("app.server_unreachable"), [this] { ++retries; }, [this] { ++closes; });
    // Taken before the move, because showPage receives the ownership and page is null afterwards.
    screen = page.get();
    showPage(std::move(page));
  }

  // Searches by the translated text, so it follows the current language. A missing button throws,
  // which GoogleTest reports as a failure of this test, instead of a null pointer being
  // dereferenced.
  Gtk::Button& button(const char* key) {
    Gtk::Button* found = buttonNamed(*screen, tr(key));
    if (found == nullptr) throw std::runtime_error(std::string("no button ") + key);
    return *found;
  }
  // Whether a toast with this text is up, found as assistive tools find it.
  bool toastShows(const std::string& text) {
    return !find(*view, [&](Gtk::Widget& w) {
              auto accessible = w.get_accessible();
              return accessible && accessible->get_role() == Atk::ROLE_NOTIFICATION &&
                     accessible->get_name() == text;
            }).empty();
  }

  app::ErrorScreen* screen = nullptr;
  int retries = 0;
  int closes = 0;
};

TEST_F(ErrorScreenTest, CopyLogWithAnEmptyLogSaysSoAndLeavesTheClipboard) {
  app::LogBuffer::instance().clear();
  app::Clipboard::setText("what the user copied before");
  button("error_page.copy_log").clicked();
  EXPECT_TRUE(pumpUntil([&] { return toastShows(tr("error_page.no_log")); }));
  EXPECT_FALSE(toastShows(tr("error_page.log_copied")));
  EXPECT_EQ(clipboardText(), "what the user copied before");
}

TEST_F(ErrorScreenTest, CopyLogPutsTheCompressedLogOnTheClipboard) {
  app::LogBuffer::instance().clear();
  app::appLogger.info("[API] probing: http://127.0.0.1:18080/api/v1/guest/comm/config");
  app::appLogger.warning("[API] no candidate answered");
  button("error_page.copy_log").clicked();
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("error_page.log_copied")); }));
  gsize length = 0;
  guchar* bytes = g_base64_decode(clipboardText().c_str(), &length);
  const std::string compressed(reinterpret_cast<char*>(bytes), length);
  g_free(bytes);
  // exportText is called afresh here, so nothing may be logged between the click and this line.
  EXPECT_EQ(gunzip(compressed), app::LogBuffer::instance().exportText());
}

TEST_F(ErrorScreenTest, WithoutLiveChatThereIsNoContactTipOrButton) {
  if (app::CrispHelper::isEnabled()) GTEST_SKIP() << "this build has live chat";
  const auto texts = shownTexts();
  for (const char* tip : {"error_page.tip_wifi", "error_page.tip_browser", "error_page.tip_vpn"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), tr(tip)), texts.end()) << tip;
  }
  EXPECT_EQ(std::find(texts.begin(), texts.end(), tr("error_page.tip_contact")), texts.end());
  EXPECT_EQ(buttonNamed(*screen, tr("error_page.contact_support")), nullptr);
}

TEST_F(ErrorScreenTest, TabReachesEveryButtonAndEnterActivatesIt) {
  giveWindowKeyboardFocus();
  std::set<Gtk::Widget*> reached;
  // Eight presses for three required buttons leave room for other focus stops, and the set ignores
  // repeated visits.
  for (int i = 0; i < 8; ++i) {
    press(GDK_KEY_Tab);
    if (Gtk::Widget* focus = gtkWindow->get_focus()) reached.insert(focus);
  }
  for (const char* key : {"common.retry", "error_page.copy_log", "error_page.close_app"}) {
    EXPECT_TRUE(reached.count(&button(key))) << key << " is not reached with Tab";
  }
  // The loop may have left the focus on any widget, so it is placed on the retry button before
  // Enter is pressed.
  button("common.retry").grab_focus();
  press(GDK_KEY_Return);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(closes, 0);
}

}  // namespace
}  // namespace startup_test
