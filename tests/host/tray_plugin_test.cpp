// The tray plug-in as a tray host sees it: the test owns the session's
// StatusNotifierWatcher on a connection of its own, takes the item's
// registration, reads its properties and menu and clicks menu items, all over
// the session bus (the private one of the test run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/plugins/tray_plugin.h"
#include "tests/support/loop.h"

namespace {

using embedding::Tray;
using testing_support::pumpUntil;

constexpr const char* kWatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)xml";

// A tray host's side of the bus: the watcher, the signals it hears, and calls
// made the way a host makes them (asynchronously: the item answers from this
// same process's main loop).
class FakeTrayHost {
 public:
  FakeTrayHost() {
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address == nullptr) return;
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection_ == nullptr) return;
    signals_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, nullptr, nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
           GVariant*, gpointer self) {
          if (g_str_has_prefix(interface, "org.kde.StatusNotifierItem") ||
              g_str_has_prefix(interface, "com.canonical.dbusmenu")) {
            static_cast<FakeTrayHost*>(self)->heard.emplace_back(name);
          }
        },
        this, nullptr);
  }
  ~FakeTrayHost() {
    stopWatcher();
    if (connection_ != nullptr) {
      g_dbus_connection_signal_unsubscribe(connection_, signals_);
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
  }
  bool connected() const { return connection_ != nullptr; }

  void startWatcher() {
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable table = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
           GDBusMethodInvocation* invocation, gpointer self) {
          const gchar* service = nullptr;
          g_variant_get(args, "(&s)", &service);
          static_cast<FakeTrayHost*>(self)->registered.emplace_back(service);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    watcherObject_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher",
                                                       info->interfaces[0], &table, this, nullptr,
                                                       nullptr);
    watcherName_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher",
                                                G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                                nullptr, nullptr);
  }
  void stopWatcher() {
    if (watcherName_ != 0) g_bus_unown_name(watcherName_);
    if (watcherObject_ != 0) g_dbus_connection_unregister_object(connection_, watcherObject_);
    watcherName_ = watcherObject_ = 0;
  }

  // The reply's body, or nullptr on an error (kept in `lastError`).
  GVariant* call(const std::string& service, const char* path, const char* interface,
                 const char* method, GVariant* args) {
    struct Reply {
      bool done = false;
      GVariant* value = nullptr;
      std::string error;
    } reply;
    g_dbus_connection_call(
        connection_, service.c_str(), path, interface, method, args, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reply*>(data);
          GError* error = nullptr;
          r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error != nullptr) {
            r->error = error->message;
            g_error_free(error);
          }
          r->done = true;
        },
        &reply);
    pumpUntil([&] { return reply.done; });
    lastError = reply.error;
    return reply.value;
  }
  std::optional<std::string> itemText(const std::string& service, const char* property) {
    g_autoptr(GVariant) reply =
        call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.kde.StatusNotifierItem", property));
    if (reply == nullptr) return std::nullopt;
    g_autoptr(GVariant) boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    if (g_variant_is_of_type(boxed, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(boxed, G_VARIANT_TYPE_OBJECT_PATH)) {
      return std::string(g_variant_get_string(boxed, nullptr));
    }
    g_autofree gchar* printed = g_variant_print(boxed, FALSE);
    return std::string(printed);
  }

  struct Entry {
    int id;
    std::string label;
    bool enabled;
    std::string type;
    int toggleState;  // -1: not a check item
  };
  std::vector<Entry> layout(const std::string& service, guint* revision = nullptr) {
    const gchar* allProperties[] = {nullptr};
    g_autoptr(GVariant) reply = call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                     g_variant_new("(ii^as)", 0, -1, allProperties));
    std::vector<Entry> entries;
    if (reply == nullptr) return entries;
    guint rev = 0;
    g_autoptr(GVariant) root = nullptr;
    g_variant_get(reply, "(u@(ia{sv}av))", &rev, &root);
    if (revision != nullptr) *revision = rev;
    g_autoptr(GVariant) children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
      g_autoptr(GVariant) child = g_variant_get_variant(boxed);
      Entry e{0, "", true, "", -1};
      g_autoptr(GVariant) props = nullptr;
      g_variant_get_child(child, 0, "i", &e.id);
      props = g_variant_get_child_value(child, 1);
      const gchar* text = nullptr;
      if (g_variant_lookup(props, "label", "&s", &text)) e.label = text;
      if (g_variant_lookup(props, "type", "&s", &text)) e.type = text;
      gboolean enabled = TRUE;
      if (g_variant_lookup(props, "enabled", "b", &enabled)) e.enabled = enabled;
      g_variant_lookup(props, "toggle-state", "i", &e.toggleState);
      entries.push_back(e);
    }
    return entries;
  }
  bool click(const std::string& service, int id) {
    g_autoptr(GVariant) reply =
        call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
             g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    return reply != nullptr;
  }

  std::vector<std::string> registered;
  std::vector<std::string> heard;
  std::string lastError;

 private:
  GDBusConnection* connection_ = nullptr;
  guint signals_ = 0;
  guint watcherObject_ = 0;
  guint watcherName_ = 0;
};

class TrayPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      if (std::getenv("CI") != nullptr) FAIL() << "no session bus: run the tests under scripts/test";
      GTEST_SKIP() << "the tray speaks D-Bus: needs a session bus";
    }
    host_ = std::make_unique<FakeTrayHost>();
    ASSERT_TRUE(host_->connected());
    tray_ = std::make_unique<host::TrayPlugin>("app.pemtra.app.qiv", "/opt/app/data/icons");
  }
  void TearDown() override {
    tray_.reset();
    host_.reset();
  }

  std::vector<Tray::MenuItem> menu(bool proxyEnabled, bool proxyOn) {
    return {{"window", "Show window", true, {}},
            {"system_proxy", "System proxy", proxyEnabled, proxyOn},
            {"", "", true, {}},
            {"quit", "Quit", true, {}}};
  }

  std::unique_ptr<FakeTrayHost> host_;
  std::unique_ptr<host::TrayPlugin> tray_;
  std::vector<std::string> clicks_;
};

TEST_F(TrayPluginTest, RegistersWithTheWatcherAlsoWhenTheHostStartsLater) {
  tray_->show("app-symbolic", "Ondrix", "Traffic is not routed");
  ASSERT_FALSE(tray_->busName().empty());
  testing_support::pumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(host_->registered.empty()) << "no watcher yet: nothing to fail";

  host_->startWatcher();
  ASSERT_TRUE(pumpUntil([&] { return !host_->registered.empty(); }));
  EXPECT_EQ(host_->registered, std::vector<std::string>{tray_->busName()});

  // A restarted host hears of the item again.
  host_->stopWatcher();
  host_->registered.clear();
  testing_support::pumpFor(std::chrono::milliseconds(100));
  host_->startWatcher();
  EXPECT_TRUE(pumpUntil([&] { return host_->registered.size() == 1; }));
}

TEST_F(TrayPluginTest, ShowsIconTitleTooltipAndMenuAsPropertiesAndFollowsChanges) {
  tray_->show("app-symbolic", "Ondrix", "Traffic is not routed");
  tray_->setMenu(menu(false, false), [](const std::string&) {});
  const std::string item = tray_->busName();

  struct Expected {
    const char* property;
    std::string value;
  };
  for (const Expected& e : {Expected{"Id", "app.pemtra.app.qiv"}, Expected{"Title", "Ondrix"},
                            Expected{"IconName", "app-symbolic"},
                            Expected{"IconThemePath", "/opt/app/data/icons"},
                            Expected{"Status", "Active"}, Expected{"Menu", "/MenuBar"},
                            Expected{"ItemIsMenu", "true"}}) {
    EXPECT_EQ(host_->itemText(item, e.property), e.value) << e.property << " " << host_->lastError;
  }
  const auto tooltip = host_->itemText(item, "ToolTip");
  ASSERT_TRUE(tooltip);
  EXPECT_NE(tooltip->find("'Traffic is not routed'"), std::string::npos) << *tooltip;

  guint first = 0;
  auto entries = host_->layout(item, &first);
  ASSERT_EQ(entries.size(), 4u) << host_->lastError;
  EXPECT_EQ(entries[0].label, "Show window");
  EXPECT_EQ(entries[1].label, "System proxy");
  EXPECT_FALSE(entries[1].enabled);
  EXPECT_EQ(entries[1].toggleState, 0);
  EXPECT_EQ(entries[0].toggleState, -1) << "a plain item has no check mark";
  EXPECT_EQ(entries[2].type, "separator");
  EXPECT_EQ(entries[3].label, "Quit");

  // Routed: another icon, the check mark on; the host hears both.
  host_->heard.clear();
  tray_->show("app-routed-symbolic", "Ondrix", "Traffic goes through the proxy");
  tray_->setMenu(menu(true, true), [](const std::string&) {});
  ASSERT_TRUE(pumpUntil([&] {
    return std::count(host_->heard.begin(), host_->heard.end(), "NewIcon") == 1 &&
           std::count(host_->heard.begin(), host_->heard.end(), "LayoutUpdated") == 1;
  })) << ::testing::PrintToString(host_->heard);
  EXPECT_EQ(std::count(host_->heard.begin(), host_->heard.end(), "NewTitle"), 0)
      << "the title did not change";
  EXPECT_EQ(host_->itemText(item, "IconName"), "app-routed-symbolic");
  guint second = 0;
  entries = host_->layout(item, &second);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[1].enabled);
  EXPECT_EQ(entries[1].toggleState, 1);
  EXPECT_GT(second, first);
}

TEST_F(TrayPluginTest, ClicksReachTheHandlerExceptOnGreyedOutSeparatorAndUnknownItems) {
  tray_->show("app-symbolic", "Ondrix", "");
  tray_->setMenu(menu(false, false), [this](const std::string& id) { clicks_.push_back(id); });
  const std::string item = tray_->busName();
  const auto entries = host_->layout(item);
  ASSERT_EQ(entries.size(), 4u);

  for (int id : {entries[1].id, entries[2].id, 99, entries[0].id, entries[3].id}) {
    EXPECT_TRUE(host_->click(item, id)) << host_->lastError;
  }
  ASSERT_TRUE(pumpUntil([&] { return clicks_.size() >= 2; }));
  testing_support::pumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"window", "quit"}));

  // A click on the icon itself.
  g_autoptr(GVariant) reply = host_->call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                          "Activate", g_variant_new("(ii)", 0, 0));
  ASSERT_NE(reply, nullptr) << host_->lastError;
  EXPECT_EQ(clicks_.back(), Tray::kActivate);
}

TEST_F(TrayPluginTest, RemoveTakesTheItemOffTheBus) {
  tray_->show("app-symbolic", "Ondrix", "");
  const std::string item = tray_->busName();
  ASSERT_TRUE(host_->itemText(item, "Title"));
  tray_->remove();
  EXPECT_TRUE(tray_->busName().empty());
  EXPECT_FALSE(host_->itemText(item, "Title")) << "still answering after remove()";
  // Shown again, it comes back.
  tray_->show("app-symbolic", "Ondrix", "");
  EXPECT_EQ(host_->itemText(tray_->busName(), "Title"), "Ondrix");
}

}  // namespace
