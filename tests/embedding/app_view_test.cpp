#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>

#include "embedding/app_view.h"
#include "embedding/plugins.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::pumpFor;
using testing_support::pumpUntil;
using namespace std::chrono_literals;

// What the entry point of the view under test does; set by each test.
std::function<void(embedding::Project&, embedding::AppView&, embedding::PluginRegistry&)> gEntry;
int gEntryRuns = 0;

// The run is counted even when no hook is set, so a test without content can still wait for
// gEntryRuns to reach 1.
void testEntry(embedding::Project& project, embedding::AppView& view,
               embedding::PluginRegistry& registry) {
  ++gEntryRuns;
  if (gEntry) gEntry(project, view, registry);
}

// A label that counts its paints.
class CountingLabel : public Gtk::Label {
 public:
  using Gtk::Label::Label;
  int paints = 0;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    ++paints;
    return Gtk::Label::on_draw(cr);
  }
};

class AppViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp with window_ and view_ still null; TearDown runs all the same
    // and copes with that.
    if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "no X server for GTK";
    gEntry = nullptr;
    gEntryRuns = 0;
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(400, 647);
    window_->set_resizable(false);
    embedding::Project project("/assets", "/lib/libappcore.so");
    project.setEntrypointArguments({"one", "two"});
    // Managed: once added, the view belongs to window_ and is destroyed with it, so view_ must not
    // be used after window_.reset().
    view_ = Gtk::make_managed<embedding::AppView>(project, &testEntry);
    view_->signal_first_frame().connect([this] { ++firstFrames_; });
    view_->show();
    window_->add(*view_);
  }
  void TearDown() override {
    window_.reset();
    // The hook holds references to locals of a test body that has already returned, so it must not
    // survive into the next test.
    gEntry = nullptr;
  }
  // Realizing a child realizes its parents first, so the window gets its GDK window here without
  // being shown.
  void realize() { gtk_widget_realize(GTK_WIDGET(view_->gobj())); }

  std::unique_ptr<Gtk::Window> window_;
  embedding::AppView* view_ = nullptr;
  int firstFrames_ = 0;
};

TEST_F(AppViewTest, RunsTheEntryOnceFromTheMainLoopAfterRealize) {
  embedding::Project* seenProject = nullptr;
  embedding::PluginRegistry* seenRegistry = nullptr;
  gEntry = [&](embedding::Project& p, embedding::AppView& v, embedding::PluginRegistry& r) {
    EXPECT_EQ(&v, view_);
    seenProject = &p;
    seenRegistry = &r;
  };
  pumpFor(50ms);
  EXPECT_EQ(gEntryRuns, 0) << "no entry before realize";

  realize();
  EXPECT_EQ(gEntryRuns, 0) << "the entry runs from the loop, not inside realize";
  ASSERT_TRUE(pumpUntil([] { return gEntryRuns == 1; }));
  EXPECT_EQ(seenProject, &view_->project());
  EXPECT_EQ(seenRegistry, &view_->registry());
  EXPECT_EQ(seenProject->entrypointArguments(), (std::vector<std::string>{"one", "two"}));

  // A second realize is a second chance to run the entry by mistake. There is no event to wait
  // for, so the loop is pumped for a fixed time before the count is checked.
  gtk_widget_unrealize(GTK_WIDGET(view_->gobj()));
  realize();
  pumpFor(100ms);
  EXPECT_EQ(gEntryRuns, 1);
}

TEST_F(AppViewTest, PluginsRegisteredRightAfterRealizeAreThereForTheEntry) {
  class Tray : public embedding::Tray {
    void show(const std::string&, const std::string&, const std::string&) override {}
    void setMenu(std::vector<MenuItem>, Activated) override {}
    void remove() override {}
  };
  bool found = false;
  gEntry = [&](embedding::Project&, embedding::AppView&, embedding::PluginRegistry& r) {
    found = r.lookup<embedding::Tray>(embedding::kTrayKey) != nullptr;
  };
  realize();
  view_->registry().registerPlugin(embedding::kTrayKey, std::make_shared<Tray>());
  ASSERT_TRUE(pumpUntil([] { return gEntryRuns == 1; }));
  EXPECT_TRUE(found);
}

TEST_F(AppViewTest, HiddenWindowGetsItsFirstFrameOnceTheContentIsLaidOut) {
  CountingLabel* page = nullptr;
  gEntry = [&](embedding::Project&, embedding::AppView& v, embedding::PluginRegistry&) {
    page = Gtk::make_managed<CountingLabel>("page");
    page->show();
    v.add(*page);
    EXPECT_EQ(firstFrames_, 0) << "not while the entry runs";
  };
  realize();
  ASSERT_TRUE(pumpUntil([this] { return firstFrames_ == 1; }));
  // The view did not show the window (the host does), the page was laid out
  // at the window's size, and nothing could be painted yet.
  EXPECT_FALSE(window_->get_visible());
  EXPECT_FALSE(window_->get_mapped());
  EXPECT_EQ(page->get_allocated_width(), 400);
  EXPECT_EQ(page->get_allocated_height(), 647);
  EXPECT_EQ(page->paints, 0);

  window_->show();
  ASSERT_TRUE(pumpUntil([&] { return page->paints > 0; }));
  // The wait leaves time for a second emission, which the painting that follows show() could set
  // off.
  pumpFor(100ms);
  EXPECT_EQ(firstFrames_, 1) << "emitted once";
}

TEST_F(AppViewTest, NoFirstFrameUntilTheAppHasContent) {
  realize();
  ASSERT_TRUE(pumpUntil([] { return gEntryRuns == 1; }));
  pumpFor(300ms);
  EXPECT_EQ(firstFrames_, 0);

  auto* page = Gtk::make_managed<Gtk::Label>("late page");
  page->show();
  view_->add(*page);
  EXPECT_EQ(firstFrames_, 0) << "not inside add(): the app may still be building";
  ASSERT_TRUE(pumpUntil([this] { return firstFrames_ == 1; }));
}

TEST_F(AppViewTest, OnScreenTheFirstFrameComesAfterThePaint) {
  CountingLabel* page = nullptr;
  // Tells the failures apart: -1 means no signal or no page yet, 0 means the signal came before
  // the page was painted.
  int paintsAtFirstFrame = -1;
  view_->signal_first_frame().connect([&] { paintsAtFirstFrame = page ? page->paints : -1; });
  gEntry = [&](embedding::Project&, embedding::AppView& v, embedding::PluginRegistry&) {
    page = Gtk::make_managed<CountingLabel>("page");
    page->show();
    v.add(*page);
  };
  window_->show();  // realizes and maps before the entry runs
  ASSERT_TRUE(pumpUntil([this] { return firstFrames_ == 1; }));
  EXPECT_GE(paintsAtFirstFrame, 1);
}

TEST_F(AppViewTest, PaintsItsBackgroundBehindTheContent) {
  // No entry content: what shows is the view's own background, black by
  // default and then the colour set.
  window_->show();
  // Reads one pixel of the window as "#rrggbb"; the bytes 0x33, 0x66, 0x99 give "#336699". While
  // no pixbuf can be had the result is "", which equals no colour, so the pumps below keep trying.
  auto pixelAtCentre = [this] {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_->gobj()));
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(w, 200, 300, 1, 1);
    if (pixbuf == nullptr) return std::string();
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    // Room for '#', six digits and the terminating NUL.
    char hex[8];
    g_snprintf(hex, sizeof hex, "#%02x%02x%02x", p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return std::string(hex);
  };
  ASSERT_TRUE(pumpUntil([&] { return pixelAtCentre() == "#000000"; }, 5s)) << pixelAtCentre();
  view_->setBackgroundColor(Gdk::RGBA("#336699"));
  ASSERT_TRUE(pumpUntil([&] { return pixelAtCentre() == "#336699"; }, 5s)) << pixelAtCentre();
}

TEST_F(AppViewTest, FocusGoesToTheFirstFocusableWidgetOfTheContent) {
  Gtk::Entry* entry = nullptr;
  gEntry = [&](embedding::Project&, embedding::AppView& v, embedding::PluginRegistry&) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The label comes first but takes no focus, so the entry is reached only if the search passes
    // over it.
    box->pack_start(*Gtk::make_managed<Gtk::Label>("label"));
    entry = Gtk::make_managed<Gtk::Entry>();
    box->pack_start(*entry);
    box->show_all();
    v.add(*box);
  };
  realize();
  // This is the only focus request in the test; nothing asks again once the entry widget exists.
  view_->grab_focus();  // as the host does, before the app has content
  ASSERT_TRUE(pumpUntil([this] { return firstFrames_ == 1; }));
  window_->show();  // as the host does on the first frame
  ASSERT_TRUE(pumpUntil([&] { return window_->get_focus() == entry; }));
  EXPECT_FALSE(view_->get_can_focus()) << "a focusable view would keep Tab from its children";
}

}  // namespace
