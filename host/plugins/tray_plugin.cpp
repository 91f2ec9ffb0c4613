#include "host/plugins/tray_plugin.h"

#include <unistd.h>

#include <memory>

namespace host {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
  </interface>
</node>)xml";

GDBusNodeInfo* introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

GVariant* emptyPixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The menu's root is id 0; item i of the list is id i + 1.
constexpr int kRootId = 0;

}  // namespace

TrayPlugin::TrayPlugin(std::string id, std::string iconThemePath)
    : id_(std::move(id)), iconThemePath_(std::move(iconThemePath)) {}

TrayPlugin::~TrayPlugin() {
  remove();
}

void TrayPlugin::show(const std::string& iconName, const std::string& title,
                      const std::string& tooltip) {
  const bool iconChanged = iconName != iconName_;
  const bool titleChanged = title != title_;
  const bool tooltipChanged = tooltip != tooltip_ || titleChanged;
  iconName_ = iconName;
  title_ = title;
  tooltip_ = tooltip;
  if (connection_ == nullptr) {
    publish();
    return;
  }
  if (iconChanged) emit(kItemPath, kItemInterface, "NewIcon", nullptr);
  if (titleChanged) emit(kItemPath, kItemInterface, "NewTitle", nullptr);
  if (tooltipChanged) emit(kItemPath, kItemInterface, "NewToolTip", nullptr);
}

void TrayPlugin::setMenu(std::vector<MenuItem> items, Activated activated) {
  items_ = std::move(items);
  activated_ = std::move(activated);
  ++revision_;
  if (connection_ != nullptr) {
    emit(kMenuPath, kMenuInterface, "LayoutUpdated", g_variant_new("(ui)", revision_, kRootId));
  }
}

bool TrayPlugin::publish() {
  g_autoptr(GError) error = nullptr;
  // The application's own connection when it registered on the bus.
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (connection_ == nullptr) {
    g_debug("tray: no session bus (%s); no tray icon", error->message);
    return false;
  }
  static const GDBusInterfaceVTable itemTable = {&TrayPlugin::onItemCall, &TrayPlugin::onItemGet,
                                                 nullptr, {}};
  static const GDBusInterfaceVTable menuTable = {&TrayPlugin::onMenuCall, &TrayPlugin::onMenuGet,
                                                 nullptr, {}};
  itemObject_ = g_dbus_connection_register_object(
      connection_, kItemPath, g_dbus_node_info_lookup_interface(introspection(), kItemInterface),
      &itemTable, this, nullptr, &error);
  if (itemObject_ != 0) {
    menuObject_ = g_dbus_connection_register_object(
        connection_, kMenuPath, g_dbus_node_info_lookup_interface(introspection(), kMenuInterface),
        &menuTable, this, nullptr, &error);
  }
  if (itemObject_ == 0 || menuObject_ == 0) {
    g_warning("tray: cannot publish the tray icon: %s", error->message);
    remove();
    return false;
  }
  busName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  ownName_ = g_bus_own_name_on_connection(connection_, busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          nullptr, nullptr, nullptr, nullptr);
  watchWatcher_ = g_bus_watch_name_on_connection(connection_, kWatcherName,
                                                 G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                 &TrayPlugin::onWatcherAppeared, nullptr, this,
                                                 nullptr);
  return true;
}

void TrayPlugin::remove() {
  if (connection_ == nullptr) return;
  if (watchWatcher_ != 0) g_bus_unwatch_name(watchWatcher_);
  if (ownName_ != 0) g_bus_unown_name(ownName_);
  if (itemObject_ != 0) g_dbus_connection_unregister_object(connection_, itemObject_);
  if (menuObject_ != 0) g_dbus_connection_unregister_object(connection_, menuObject_);
  watchWatcher_ = ownName_ = itemObject_ = menuObject_ = 0;
  busName_.clear();
  // Sent before the process may end: the host drops the icon at once.
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_clear_object(&connection_);
}

void TrayPlugin::onWatcherAppeared(GDBusConnection* connection, const gchar*, const gchar*,
                                   gpointer self) {
  auto* tray = static_cast<TrayPlugin*>(self);
  // A watcher that starts later (the tray host restarted) learns of the
  // item too. No answer is awaited: a host that refuses shows no icon.
  g_dbus_connection_call(connection, kWatcherName, "/StatusNotifierWatcher", kWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", tray->busName_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void TrayPlugin::emit(const char* path, const char* interface, const char* signal, GVariant* args) {
  g_dbus_connection_emit_signal(connection_, nullptr, path, interface, signal, args, nullptr);
}

GVariant* TrayPlugin::itemProperty(const gchar* name) const {
  const std::string n = name;
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(id_.c_str());
  if (n == "Title") return g_variant_new_string(title_.c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconName") return g_variant_new_string(iconName_.c_str());
  if (n == "IconThemePath") return g_variant_new_string(iconThemePath_.c_str());
  if (n == "IconPixmap") return emptyPixmaps();
  if (n == "OverlayIconName" || n == "AttentionIconName") return g_variant_new_string("");
  if (n == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", iconName_.c_str(), emptyPixmaps(), title_.c_str(),
                         tooltip_.c_str());
  }
  if (n == "ItemIsMenu") return g_variant_new_boolean(TRUE);
  if (n == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

GVariant* TrayPlugin::menuProperty(const gchar* name) const {
  const std::string n = name;
  if (n == "Version") return g_variant_new_uint32(3);
  if (n == "TextDirection") return g_variant_new_string("ltr");
  if (n == "Status") return g_variant_new_string("normal");
  if (n == "IconThemePath") {
    const gchar* paths[] = {iconThemePath_.c_str(), nullptr};
    return g_variant_new_strv(paths, 1);
  }
  return nullptr;
}

GVariant* TrayPlugin::menuItemProperties(int id) const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  if (id == kRootId) {
    g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&properties);
  }
  const MenuItem& item = items_.at(static_cast<std::size_t>(id - 1));
  if (item.id.empty()) {
    g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
    return g_variant_builder_end(&properties);
  }
  g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(item.label.c_str()));
  g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(item.enabled));
  g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
  if (item.checked) {
    g_variant_builder_add(&properties, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
    g_variant_builder_add(&properties, "{sv}", "toggle-state",
                          g_variant_new_int32(*item.checked ? 1 : 0));
  }
  return g_variant_builder_end(&properties);
}

GVariant* TrayPlugin::menuLayout() const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    g_variant_builder_add(
        &children, "v",
        g_variant_new("(i@a{sv}@av)", id, menuItemProperties(id),
                      g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0)));
  }
  return g_variant_new("(i@a{sv}av)", kRootId, menuItemProperties(kRootId), &children);
}

void TrayPlugin::menuEvent(int id, const gchar* event) {
  if (g_strcmp0(event, "clicked") != 0 || id < 1 || id > static_cast<int>(items_.size())) return;
  const MenuItem item = items_[static_cast<std::size_t>(id - 1)];
  // A host may deliver clicks on items it shows greyed out.
  if (item.id.empty() || !item.enabled || !activated_) return;
  Activated activated = activated_;  // the handler may replace the menu
  activated(item.id);
}

void TrayPlugin::onItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                            gpointer self) {
  auto* tray = static_cast<TrayPlugin*>(self);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (g_strcmp0(method, "Activate") == 0 && tray->activated_) {
    Activated activated = tray->activated_;
    activated(kActivate);
  }
}

GVariant* TrayPlugin::onItemGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError** error, gpointer self) {
  GVariant* value = static_cast<TrayPlugin*>(self)->itemProperty(name);
  if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", name);
  return value;
}

GVariant* TrayPlugin::onMenuGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError** error, gpointer self) {
  GVariant* value = static_cast<TrayPlugin*>(self)->menuProperty(name);
  if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", name);
  return value;
}

void TrayPlugin::onMenuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                            gpointer self) {
  auto* tray = static_cast<TrayPlugin*>(self);
  const std::string m = method;
  const int count = static_cast<int>(tray->items_.size());
  auto known = [count](int id) { return id >= kRootId && id <= count; };

  if (m == "GetLayout") {
    // The menu is flat: the whole of it answers every request.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", tray->revision_, tray->menuLayout()));
  } else if (m == "GetGroupProperties") {
    g_autoptr(GVariantIter) ids = nullptr;
    g_variant_get(args, "(aias)", &ids, nullptr);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    // An empty list asks for every item.
    if (g_variant_iter_n_children(ids) == 0) {
      for (int i = kRootId; i <= count; ++i) {
        g_variant_builder_add(&result, "(i@a{sv})", i, tray->menuItemProperties(i));
      }
    }
    while (g_variant_iter_next(ids, "i", &id)) {
      if (known(id)) g_variant_builder_add(&result, "(i@a{sv})", id, tray->menuItemProperties(id));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
  } else if (m == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(args, "(i&s)", &id, &name);
    g_autoptr(GVariant) properties = known(id) ? tray->menuItemProperties(id) : nullptr;
    g_autoptr(GVariant) value =
        properties ? g_variant_lookup_value(properties, name, nullptr) : nullptr;
    if (value == nullptr) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no property %s on item %d", name, id);
    } else {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    }
  } else if (m == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(args, "(i&svu)", &id, &event, nullptr, nullptr);
    const std::string what = event;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    tray->menuEvent(id, what.c_str());  // last: the handler may remove the tray
  } else if (m == "EventGroup") {
    g_autoptr(GVariantIter) events = nullptr;
    g_variant_get(args, "(a(isvu))", &events);
    std::vector<std::pair<int, std::string>> clicks;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const gchar* event = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
      g_variant_unref(data);
      if (known(id)) {
        clicks.emplace_back(id, event);
      } else {
        g_variant_builder_add(&errors, "i", id);
      }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    for (const auto& [clicked, what] : clicks) tray->menuEvent(clicked, what.c_str());
  } else if (m == "AboutToShow") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (m == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "%s", method);
  }
}

void registerTrayPlugin(embedding::AppView& view) {
  const gchar* id = g_get_prgname();
  view.registry().registerPlugin(
      embedding::kTrayKey,
      std::make_shared<TrayPlugin>(id != nullptr ? id : "", view.project().assetsPath() + "/icons"));
}

}  // namespace host
