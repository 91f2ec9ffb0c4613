// Every control of the kit on one page, in the light and the dark theme: the
// page the kit is judged by. With KIT_SHOTS_DIR set, the test also saves
// what the window shows as kit_gallery_light.png and kit_gallery_dark.png.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/components/kit/app_button.h"
#include "app/components/kit/app_card.h"
#include "app/components/kit/auth_form_layout.h"
#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/kit/circular_progress_painter.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/components/kit/scroll_shadow.h"
#include "app/components/kit/settings_action_tile.h"
#include "app/components/kit/settings_info_tile.h"
#include "app/components/kit/signal_bars.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/runtime/deferred.h"
#include "app/services/theme_prefs.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::tr;

// Refresh callback for the pull list: it finishes with true without waiting for anything, so no
// test code has to resolve it.
app::Task<bool> succeed() {
  co_return true;
}

// Makes a managed label, so the container it is packed into takes ownership. Without a class it
// keeps the default label style.
Gtk::Label* text(const Glib::ustring& value, const char* cssClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_xalign(0);
  if (cssClass) label->get_style_context()->add_class(cssClass);
  return label;
}

// The 400 px is a minimum width; -1 leaves the height to the content.
Gtk::Box* column(int spacing = 12) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  box->set_size_request(400, -1);
  return box;
}

// build() assembles three columns into one page and shows it. The column builders also fill the
// member pointers, which the checks and the theme switch use later. Those pointers do not own
// anything: the widgets are managed and live as long as the window that KitTest holds, so they
// must not be used once that window is gone.
class Gallery : public kit_test::KitTest {
 protected:
  // Must run before any other helper of this fixture, since the members are null until the column
  // builders have run.
  void build() {
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    page->get_style_context()->add_class("oc-page");
    page->pack_start(*signInColumn(), Gtk::PACK_SHRINK);
    page->pack_start(*settingsColumn(), Gtk::PACK_SHRINK);
    page->pack_start(*listsColumn(), Gtk::PACK_SHRINK);
    // Showing comes before the steps below because they need a laid-out window: an adjustment has
    // no range to scroll in before allocation and would clamp the value to its start.
    show(*page, 1200, 720);
    // Nine rows of at least 44 px make 396 px, which in a 180 px view leaves 216 px to scroll. At
    // 200 there is content hidden both above and below, so both shadows are due.
    shadowList_->get_vadjustment()->set_value(200);
    pullList_->refresh();
    // The keyboard focus ring, as after a Tab.
    window().set_focus_visible(true);
    tapCard_->grab_focus();
    // Lets the scroll position, the refresh strip and the focus ring reach the screen before a
    // check or a screenshot looks at them.
    frames();
  }

  // The two callbacks are empty because the gallery shows the form and does not submit it.
  Gtk::Widget* signInColumn() {
    auto* email = Gtk::make_managed<app::IosStyleInput>(
        tr("auth.email_hint"), false, app::TextInputAction::Next, app::KeyboardKind::Email);
    email->set_margin_bottom(16);
    auto* password = Gtk::make_managed<app::IosStyleInput>(tr("auth.password_hint"), true);
    password->setText("hunter22");
    auto* form = Gtk::make_managed<app::AuthFormLayout>(
        tr("auth.login_title", "Orvane"), tr("auth.login_subtitle"),
        std::vector<Gtk::Widget*>{email, password}, tr("auth.login_button"), [] {}, [] {});
    // 647 is also the default window height of show(). With the start alignment the form keeps
    // that height in the 720 px gallery window instead of being stretched.
    form->set_size_request(400, 647);
    form->set_valign(Gtk::ALIGN_START);
    return form;
  }

  // Besides returning the column, this sets card_, tapCard_ and rings_.
  Gtk::Widget* settingsColumn() {
    auto* box = column();
    box->set_margin_top(16);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    rows->pack_start(*Gtk::make_managed<app::SettingsInfoTile>("mail_outline", tr("auth.email"),
                                                               "user@example.com"));
    rows->pack_start(*Gtk::make_managed<app::SettingsInfoTile>("account_balance_wallet",
                                                               tr("settings.balance"), "¥128.00"));
    rows->pack_start(
        *Gtk::make_managed<app::SettingsActionTile>("palette", tr("settings.theme_mode"), [] {}));
    rows->pack_start(*Gtk::make_managed<app::SettingsActionTile>(
        "system_update", tr("settings.check_update"), [] {}, true));
    card_ = Gtk::make_managed<app::AppCard>(*rows, 0);
    auto* cards = column(0);
    cards->set_margin_start(20);
    cards->set_margin_end(20);
    // Replaces the 400 px minimum set by column(): 360 plus the two 20 px margins is 400 again, so
    // the cards do not widen the outer column.
    cards->set_size_request(360, -1);
    cards->pack_start(*text(tr("settings.account_info"), "oc-muted"), Gtk::PACK_SHRINK);
    card_->set_margin_top(8);
    cards->pack_start(*card_, Gtk::PACK_SHRINK);
    box->pack_start(*cards, Gtk::PACK_SHRINK);

    // The local tapCard is the card itself; the member tapCard_ is the Pressable around it, and
    // that is the widget build() gives the focus to.
    auto* tapCard = Gtk::make_managed<app::AppCard>(*text(tr("home.select_node")), 16);
    tapCard_ = Gtk::make_managed<app::Pressable>(*tapCard, [] {});
    tapCard_->set_margin_start(20);
    tapCard_->set_margin_end(20);
    box->pack_start(*tapCard_, Gtk::PACK_SHRINK);

    auto* meters = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 18);
    meters->set_halign(Gtk::ALIGN_CENTER);
    // The latency is optional: five cells carry a number and the last one has none, which is why
    // its caption is a dash and the caption is stored separately.
    for (auto [latency, caption] :
         std::vector<std::pair<std::optional<int>, const char*>>{{120, "120"},
                                                                 {350, "350"},
                                                                 {800, "800"},
                                                                 {1200, "1200"},
                                                                 {2000, "2000"},
                                                                 {std::nullopt, "—"}}) {
      auto* cell = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      cell->pack_start(*Gtk::make_managed<app::SignalBars>(latency), Gtk::PACK_SHRINK);
      cell->pack_start(*text(caption, "oc-muted"), Gtk::PACK_SHRINK);
      meters->pack_start(*cell, Gtk::PACK_SHRINK);
    }
    auto* waiting = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    // The latency is missing here as in the last cell above, but the second argument is set, so
    // the two ways of having no number can be compared side by side.
    waiting->pack_start(*Gtk::make_managed<app::SignalBars>(std::nullopt, true), Gtk::PACK_SHRINK);
    waiting->pack_start(*text("…", "oc-muted"), Gtk::PACK_SHRINK);
    meters->pack_start(*waiting, Gtk::PACK_SHRINK);
    box->pack_start(*meters, Gtk::PACK_SHRINK);

    auto* rings = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    rings->set_halign(Gtk::ALIGN_CENTER);
    // Rings take their colours at construction, so these are the colours of the theme active now.
    // A later theme switch has to hand them new ones through setColors().
    const auto& scheme = app::Theme::instance().scheme();
    // Covers an empty ring, two partial ones and a value beyond 1, which is drawn as a full ring.
    for (double progress : {0.0, 0.35, 0.8, 1.4}) {
      auto* ring = Gtk::make_managed<app::CircularProgressPainter>(progress, scheme.primary,
                                                                   scheme.outlineVariant, 6);
      ring->set_size_request(48, 48);
      rings->pack_start(*ring, Gtk::PACK_SHRINK);
      // Remembered so that the test can recolour the rings after the switch to the dark theme.
      rings_.push_back(ring);
    }
    box->pack_start(*rings, Gtk::PACK_SHRINK);

    auto* buttons = Gtk::make_managed<Gtk::Grid>();
    buttons->set_row_spacing(10);
    buttons->set_column_spacing(10);
    // Equal column widths let buttons of different kinds and label lengths be compared at the same
    // size.
    buttons->set_column_homogeneous(true);
    buttons->set_margin_start(20);
    buttons->set_margin_end(20);
    auto* filled = Gtk::make_managed<app::AppButton>(tr("common.confirm"));
    auto* outlined =
        Gtk::make_managed<app::AppButton>(tr("common.cancel"), app::AppButton::Kind::Outlined);
    auto* danger =
        Gtk::make_managed<app::AppButton>(tr("auth.logout"), app::AppButton::Kind::Danger);
    auto* busy = Gtk::make_managed<app::AppButton>(tr("common.save"));
    // The busy and disabled states are set after construction; together with the three kinds they
    // fill the grid of two columns and three rows.
    busy->setLoading(true);
    auto* disabled =
        Gtk::make_managed<app::AppButton>(tr("common.retry"), app::AppButton::Kind::Outlined);
    disabled->set_sensitive(false);
    auto* busyDanger =
        Gtk::make_managed<app::AppButton>(tr("auth.logout"), app::AppButton::Kind::Danger);
    busyDanger->setLoading(true);
    buttons->attach(*filled, 0, 0);
    buttons->attach(*outlined, 1, 0);
    buttons->attach(*danger, 0, 1);
    buttons->attach(*busy, 1, 1);
    buttons->attach(*disabled, 0, 2);
    buttons->attach(*busyDanger, 1, 2);
    box->pack_start(*buttons, Gtk::PACK_SHRINK);
    return box;
  }

  // Besides returning the column, this sets shadowList_, shadow_ and pullList_.
  Gtk::Widget* listsColumn() {
    auto* box = column();
    box->set_margin_top(16);
    auto* nodes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const char* names[] = {"香港 01",   "香港 02",   "日本 东京", "新加坡",       "美国 洛杉矶",
                           "台湾 台北", "韩国 首尔", "英国 伦敦", "德国 法兰克福"};
    // Rises by 190 per row, so the nine rows run from 80 to 80 + 8 × 190 = 1600 and the signal
    // bars pass through a wide range of latencies.
    int latency = 80;
    for (const char* name : names) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      row->set_margin_start(20);
      row->set_margin_end(20);
      row->set_size_request(-1, 44);
      row->pack_start(*text(name), Gtk::PACK_EXPAND_WIDGET);
      row->pack_end(*Gtk::make_managed<app::SignalBars>(latency), Gtk::PACK_SHRINK);
      latency += 190;
      nodes->pack_start(*Gtk::make_managed<app::Pressable>(*row, [] {}), Gtk::PACK_SHRINK);
    }
    shadowList_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the rows have to fit the width of the column, and overflow is
    // possible in the vertical direction alone.
    shadowList_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    shadowList_->add(*nodes);
    // The shadow receives the background colour by argument, so it too must be told when the theme
    // changes.
    shadow_ = Gtk::make_managed<app::ScrollShadow>(*shadowList_,
                                                   app::Theme::instance().scheme().background);
    // Lower than the 396 px the rows need; without this limit there would be nothing to scroll and
    // no shadow to show.
    shadow_->set_size_request(-1, 180);
    box->pack_start(*shadow_, Gtk::PACK_SHRINK);

    pullList_ = Gtk::make_managed<app::PullToRefreshList>(&succeed);
    for (const char* order : {"订单 2024112301", "订单 2024112202"}) {
      auto* row = text(order);
      row->set_margin_start(20);
      row->set_size_request(-1, 40);
      pullList_->content().pack_start(*row, Gtk::PACK_SHRINK);
    }
    // Makes the list end with its "no more" text below the two orders.
    pullList_->setHasMore(false);
    pullList_->set_size_request(-1, 190);
    box->pack_start(*pullList_, Gtk::PACK_SHRINK);

    auto* sheet = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    sheet->get_style_context()->add_class("oc-sheet");
    auto* code = Gtk::make_managed<app::IosStyleInput>(tr("redeem.code_hint"));
    code->set_margin_top(12);
    code->set_margin_bottom(12);
    sheet->pack_start(*Gtk::make_managed<app::BottomSheetWrapper>(
        std::vector<Gtk::Widget*>{text(tr("redeem.title"), "oc-auth-title"), code,
                                  Gtk::make_managed<app::AppButton>(tr("common.confirm"))}));
    // Packed from the end, so the sheet sits at the bottom of the column and spare height falls
    // between it and the list.
    box->pack_end(*sheet, Gtk::PACK_SHRINK);
    return box;
  }

  // Saves the pixels of the real window, unlike render(), which draws a single widget on its own
  // surface. Callers must have let the last change be painted first. Without KIT_SHOTS_DIR it does
  // nothing, and the test passes all the same.
  void saveShot(const char* name) {
    const char* dir = std::getenv("KIT_SHOTS_DIR");
    if (!dir) return;
    GdkWindow* native = window().get_window()->gobj();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native),
                                                 gdk_window_get_height(native));
    // A fatal failure here returns from saveShot() alone; the calling test goes on.
    ASSERT_NE(shot, nullptr);
    const std::string path = std::string(dir) + "/" + name;
    // EXPECT and not ASSERT, so that a failed write, for example into a directory that does not
    // exist, still reaches the unref below.
    EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr)) << path;
    // gdk_pixbuf_get_from_window() returns a new reference that belongs to the caller.
    g_object_unref(shot);
  }

  // Interactive widgets without a name are invisible to assistive tools and
  // to the end-to-end tests.
  static void expectNamed(Gtk::Widget& widget) {
    // A Pressable counts when it is active; one that is disabled or has no callback is plain
    // content and needs no name. The static_cast is reached after the dynamic_cast beside it has
    // succeeded.
    const bool interactive =
        dynamic_cast<Gtk::Button*>(&widget) || dynamic_cast<Gtk::Entry*>(&widget) ||
        (dynamic_cast<app::Pressable*>(&widget) && static_cast<app::Pressable&>(widget).active());
    // Widgets that are not on screen are passed over, but the walk still goes down into their
    // children.
    if (interactive && widget.get_mapped()) {
      EXPECT_FALSE(widget.get_accessible()->get_name().empty())
          << G_OBJECT_TYPE_NAME(widget.gobj()) << " without an accessible name";
    }
    // Goes depth first through the children a container reports, so one call on the window covers
    // the page. Internal children, which GTK leaves out of get_children(), are not visited.
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (auto* child : container->get_children()) expectNamed(*child);
    }
  }

  // Reads the scheme afresh at each call, so the same check serves both themes. It must run after
  // the theme's fade has ended, or the fill would still be a mixture.
  void expectCardSurface() {
    const auto& scheme = app::Theme::instance().scheme();
    auto surface = render(*card_);
    const int middle = card_->get_allocated_height() / 2;
    // Three pixels in from the left edge at half height: past the outermost edge and far from the
    // rounded corners.
    EXPECT_TRUE(sameColor(pixel(surface, 3, middle), scheme.card)) << "card fill";
    // render() starts from a transparent surface, so a cut-off corner stays nearly clear. The
    // limit is 0.3 and not 0 to leave room for edge smoothing.
    EXPECT_LT(pixel(surface, 0, 0).a, 0.3) << "the corner is rounded off";
  }

  app::AppCard* card_ = nullptr;
  app::Pressable* tapCard_ = nullptr;
  app::ScrollShadow* shadow_ = nullptr;
  Gtk::ScrolledWindow* shadowList_ = nullptr;
  app::PullToRefreshList* pullList_ = nullptr;
  std::vector<app::CircularProgressPainter*> rings_;
};

// Checks and photographs the light page first, then switches the same widgets to dark and repeats
// the surface check and the screenshot. The names are checked once, as the switch does not rebuild
// the page.
TEST_F(Gallery, EveryControlIsNamedAndDrawnInTheThemesColours) {
  build();
  EXPECT_TRUE(shadow_->topShown());
  EXPECT_TRUE(shadow_->bottomShown());
  expectNamed(window());
  expectCardSurface();
  saveShot("kit_gallery_light.png");

  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
  // The fade runs on the manual clock, so without this step the colours would stay where the
  // switch left them.
  advance(300ms);
  // Stops here if the switch did not take effect; otherwise the colours handed out below would be
  // the light ones again.
  ASSERT_TRUE(app::Theme::instance().scheme().dark());
  const auto& dark = app::Theme::instance().scheme();
  // Rings and shadow hold the colours they were given, so the theme switch does not reach them by
  // itself.
  for (auto* ring : rings_) ring->setColors(dark.primary, dark.outlineVariant);
  shadow_->setColor(dark.background);
  frames();
  expectCardSurface();
  saveShot("kit_gallery_dark.png");

  // The notifier is reached through a static call and does not belong to the fixture, so Dark
  // would outlast this test. If the ASSERT above returns early this is skipped, and the next
  // KitTest::SetUp() sets Light again.
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  advance(300ms);
}

}  // namespace
