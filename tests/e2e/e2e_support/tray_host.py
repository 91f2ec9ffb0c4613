"""A tray host on the session bus, as a desktop panel is one: it owns the
StatusNotifierWatcher name, takes the items' registrations, and reads and
clicks an item's menu over com.canonical.dbusmenu."""
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

_WATCHER_XML = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>"""


class TrayHost:
    def __init__(self):
        address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        self._bus = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.items = []
        info = Gio.DBusNodeInfo.new_for_xml(_WATCHER_XML)
        self._bus.register_object("/StatusNotifierWatcher", info.interfaces[0], self._on_call,
                                  None, None)
        Gio.bus_own_name_on_connection(self._bus, "org.kde.StatusNotifierWatcher",
                                       Gio.BusNameOwnerFlags.NONE, None, None)

    def _on_call(self, connection, sender, path, interface, method, args, invocation):
        self.items.append(args.unpack()[0])
        invocation.return_value(None)

    def pump(self, seconds):
        """Runs this process's main context: registrations arrive through it."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def wait_for_item(self, seconds, prefix):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.pump(0.1)
            for item in self.items:
                if item.startswith(prefix):
                    return item
        raise AssertionError(f"no tray item {prefix}* registered in {seconds} s: {self.items}")

    def _call(self, item, path, interface, method, args, reply):
        return self._bus.call_sync(item, path, interface, method, args, GLib.VariantType(reply),
                                   Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def item_property(self, item, name):
        return self._call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")[0]

    def menu(self, item):
        """[(id, properties)] of the item's menu, in order."""
        path = self.item_property(item, "Menu")
        _, (_, _, children) = self._call(item, path, "com.canonical.dbusmenu", "GetLayout",
                                         GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return [(child[0], child[1]) for child in children]

    def entry(self, item, label):
        for entry_id, props in self.menu(item):
            if props.get("label") == label:
                return entry_id, props
        return None

    def click(self, item, label):
        found = self.entry(item, label)
        assert found is not None, f"no menu item {label!r}: {self.menu(item)}"
        path = self.item_property(item, "Menu")
        self._call(item, path, "com.canonical.dbusmenu", "Event",
                   GLib.Variant("(isvu)", (found[0], "clicked", GLib.Variant("i", 0), 0)), "()")
