#!/usr/bin/python3
"""The desktop around the app, as a user meets it: a tray host on the bus,
the app's tray icon and menu, a second start of the program, and quitting.

Signs in to the demo panel, waits for the core, then through the tray's menu
(driven over D-Bus as a tray host drives it): switches the system proxy on
(the icon turns to the routed one), hides the window; a second start of the
bundle ends at once with status 0 and brings the same window back; the menu
hides and shows it again; finally the app is quit through the tray's quit
item or Ctrl+Q in the window (--quit-with). The runner's shell checks
that the app then exits 0 with the proxy cleared and no core left."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.core_process import core_pids  # noqa: E402
from e2e_support.driver_arguments import bundle_arguments  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo  # noqa: E402
from e2e_support.system_proxy import proxy_state  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.tray_host import TrayHost  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402
from e2e_support.x_window import XWindow  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45
IDLE_ICON = "app.pemtra.app.qiv-symbolic"
ROUTED_ICON = "app.pemtra.app.qiv-routed-symbolic"


def host_processes(bundle):
    program = os.path.realpath(os.path.join(bundle, "desktop_host"))
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def wait_hidden(pid):
    wait_until(lambda: XWindow.of_process(pid) is None, STEP_SECONDS, "the window to hide")


def wait_shown(pid):
    return wait_until(lambda: XWindow.of_process(pid), STEP_SECONDS, "the window to show")


def press_ctrl_q(window):
    """Ctrl+Q as the keyboard types it, into the focused window (XTEST)."""
    from Xlib import X, XK
    from Xlib.ext import xtest
    connection = window._display  # the window's own connection
    window._window.set_input_focus(X.RevertToParent, X.CurrentTime)
    control = connection.keysym_to_keycode(XK.XK_Control_L)
    q = connection.keysym_to_keycode(XK.XK_q)
    for key, kind in ((control, X.KeyPress), (q, X.KeyPress), (q, X.KeyRelease),
                      (control, X.KeyRelease)):
        xtest.fake_input(connection, kind, key)
        connection.sync()


def main(args):
    tr = Translations(args.bundle).tr
    host = TrayHost()
    item = host.wait_for_item(START_SECONDS, f"org.kde.StatusNotifierItem-{args.app_pid}-")
    print(f"tray: {item} registered with the watcher")

    app = AccessibleApp(args.app_pid, START_SECONDS)
    sign_in_as_demo(app, tr, START_SECONDS)
    proxy_label = tr("home.system_proxy")

    def proxy_entry():
        found = host.entry(item, proxy_label)
        return found[1] if found and found[1].get("enabled") else None

    props = wait_until(proxy_entry, START_SECONDS, "the tray's proxy item to be enabled (core running)")
    assert core_pids(args.support_dir), "the proxy item is enabled without a core"
    assert props.get("toggle-state") == 0, props
    assert host.item_property(item, "IconName") == IDLE_ICON
    print("tray: the proxy item is enabled once the core runs")

    host.click(item, proxy_label)
    state = wait_until(lambda: proxy_state()[0] == "'manual'" and proxy_state(), STEP_SECONDS,
                       "the desktop proxy set by the tray")
    wait_until(lambda: host.item_property(item, "IconName") == ROUTED_ICON, STEP_SECONDS,
               "the routed icon")
    assert host.entry(item, proxy_label)[1].get("toggle-state") == 1
    print(f"tray: proxy on ({state}), routed icon")

    window = wait_shown(args.app_pid)
    host.click(item, tr("tray.hide_window"))
    wait_hidden(args.app_pid)
    wait_until(lambda: host.entry(item, tr("tray.show_window")), STEP_SECONDS, "the 'show' item")
    print("tray: the window hid, the menu offers to show it")

    second = subprocess.run([os.path.join(args.bundle, "desktop_host")], timeout=STEP_SECONDS,
                            capture_output=True, text=True)
    assert second.returncode == 0, f"second start exited {second.returncode}: {second.stderr}"
    back = wait_shown(args.app_pid)
    assert back._window.id == window._window.id, "not the same window"
    assert host_processes(args.bundle) == [args.app_pid], host_processes(args.bundle)
    print("second start: exited 0, the first instance's window is back, one process")

    host.click(item, tr("tray.hide_window"))
    wait_hidden(args.app_pid)
    host.click(item, tr("tray.show_window"))
    window = wait_shown(args.app_pid)
    assert proxy_state()[0] == "'manual'", "hiding and showing changed the proxy"
    print("tray: hide and show again")

    if args.quit_with == "tray":
        host.click(item, tr("tray.quit"))
    else:
        time.sleep(0.5)  # the window has just been mapped: let it take the focus
        press_ctrl_q(window)
    print(f"quit requested through {args.quit_with}")


def parse_arguments():
    parser = bundle_arguments(__doc__)
    parser.add_argument("--quit-with", choices=("tray", "keys"), required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(parse_arguments())
    print("tray_e2e.py: every step passed")
