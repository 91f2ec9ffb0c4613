#!/usr/bin/python3
"""Pictures of the tray as a tray host shows it: signs in to the demo panel,
then reads the app's tray item over D-Bus like a panel does and draws it with
GTK: the icon from the item's IconName and IconThemePath, and its menu as a
GTK menu (labels, check mark, greyed-out items). Writes tray-menu-idle.png
(core running, proxy off) and tray-menu-routed.png (proxy on) to OUT_DIR."""
import argparse
import os
import subprocess
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo  # noqa: E402
from e2e_support.system_proxy import proxy_state  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.tray_host import TrayHost  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402


def pump(seconds):
    deadline = GLib.get_monotonic_time() + int(seconds * 1e6)
    while GLib.get_monotonic_time() < deadline:
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)


def render(host, item, path):
    theme = Gtk.IconTheme.get_default()
    theme.append_search_path(host.item_property(item, "IconThemePath"))
    icon = host.item_property(item, "IconName")
    _, _, title, tooltip = host.item_property(item, "ToolTip")

    # The panel: a bar with the icon, the menu dropping down from it.
    panel = Gtk.Window(type=Gtk.WindowType.POPUP)
    panel.move(40, 20)
    bar = Gtk.Box(spacing=6)
    bar.set_border_width(4)
    bar.pack_start(Gtk.Image.new_from_icon_name(icon, Gtk.IconSize.LARGE_TOOLBAR), False, False, 0)
    bar.pack_start(Gtk.Label(label=f"{title} — {tooltip}"), False, False, 0)
    panel.add(bar)
    panel.show_all()

    menu = Gtk.Menu()
    for _, props in host.menu(item):
        if props.get("type") == "separator":
            entry = Gtk.SeparatorMenuItem()
        elif props.get("toggle-type") == "checkmark":
            entry = Gtk.CheckMenuItem(label=props.get("label", ""))
            entry.set_active(props.get("toggle-state") == 1)
        else:
            entry = Gtk.MenuItem(label=props.get("label", ""))
        entry.set_sensitive(props.get("enabled", True))
        menu.append(entry)
    menu.show_all()
    pump(0.3)
    menu.popup_at_widget(bar, Gdk.Gravity.SOUTH_WEST, Gdk.Gravity.NORTH_WEST, None)
    pump(0.5)
    subprocess.run(["import", "-window", "root", "-crop", "420x220+30+10", "+repage", path],
                   check=True)
    menu.popdown()
    panel.destroy()
    pump(0.2)
    print(f"wrote {path}: icon {icon}")


def main(args):
    tr = Translations(args.bundle).tr
    host = TrayHost()
    item = host.wait_for_item(60, f"org.kde.StatusNotifierItem-{args.app_pid}-")
    app = AccessibleApp(args.app_pid, 60)
    sign_in_as_demo(app, tr, 60)
    proxy = tr("home.system_proxy")
    wait_until(lambda: (host.entry(item, proxy) or (0, {}))[1].get("enabled"), 60,
               "the proxy item enabled")
    render(host, item, os.path.join(args.out, "tray-menu-idle.png"))
    host.click(item, proxy)
    wait_until(lambda: proxy_state()[0] == "'manual'", 45, "the proxy on")
    wait_until(lambda: host.item_property(item, "IconName").endswith("routed-symbolic"), 45,
               "the routed icon")
    render(host, item, os.path.join(args.out, "tray-menu-routed.png"))
    host.click(item, tr("tray.quit"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--out", required=True)
    main(parser.parse_args())
