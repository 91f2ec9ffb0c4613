#!/usr/bin/python3
"""Signs in to the demo panel through the bundle's window as a user would and
follows the road to a running proxy: the dashboard, the core, a node on the
node card, the system-proxy switch on, off and on, and the window's close
button, which hides the window and leaves the core and the proxy running.

Run by sign_in_e2e.sh, which starts the panel and the app. Prints how long
after the sign-in press the core ran and the node card showed a node."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp, click  # noqa: E402
from e2e_support.core_process import core_pids, mixed_inbound_port  # noqa: E402
from e2e_support.driver_arguments import bundle_arguments  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo  # noqa: E402
from e2e_support.system_proxy import press_system_proxy, proxy_state  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402
from e2e_support.x_window import XWindow  # noqa: E402

# Generous: the test build runs under AddressSanitizer on a shared machine.
START_SECONDS = 60
STEP_SECONDS = 45


class CoreWatch(threading.Thread):
    """Notes when the core process first appears and when its mixed inbound
    first answers (monotonic times), polling faster than the user-interface
    checks can."""

    def __init__(self, support_dir):
        super().__init__(daemon=True)
        self._support_dir = support_dir
        self.pid = None
        self.port = None
        self.spawned_at = None
        self.listening_at = None

    def run(self):
        deadline = time.monotonic() + START_SECONDS + STEP_SECONDS
        while time.monotonic() < deadline and self.port is None:
            pids = core_pids(self._support_dir)
            if pids and self.pid is None:
                self.pid = pids[0]
                self.spawned_at = time.monotonic()
            if self.pid is not None:
                port = mixed_inbound_port(self.pid, seconds=0.05)
                if port is not None:
                    self.port = port
                    self.listening_at = time.monotonic()
            time.sleep(0.01)


def milliseconds(start, end):
    return round((end - start) * 1000)


def check_dashboard(app, tr):
    for key in ("tab.home", "tab.purchase", "tab.settings"):
        app.wait_for("page tab", STEP_SECONDS, name=tr(key))
    print("dashboard: the three tabs show")


def close_window(pid, support_dir, core_pid, port):
    window = wait_until(lambda: XWindow.of_process(pid), STEP_SECONDS, "the app's window")
    window.request_close()
    wait_until(lambda: not window.viewable(), STEP_SECONDS, "the window to hide")
    # The app keeps running in the background, and so does its core.
    os.kill(pid, 0)
    running = core_pids(support_dir)
    assert running == [core_pid], f"core processes {running} after closing, expected [{core_pid}]"
    assert mixed_inbound_port(core_pid) == port, "the core's proxy port stopped answering"
    print("close: the window hid; the app and the core run on")


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, START_SECONDS)

    # Whatever the user had before the app: switching off must give it back.
    users = proxy_state()
    core = CoreWatch(args.support_dir)
    core.start()
    pressed = sign_in_as_demo(app, tr, START_SECONDS)
    check_dashboard(app, tr)

    card = NodeCard(app, tr)
    node = wait_until(card.shown_node, START_SECONDS, "a node on the node card", interval=0.02)
    node_shown_at = time.monotonic()
    # The controller measures the latencies through the core once it runs.
    latency = wait_until(card.shown_latency, STEP_SECONDS, "a latency on the node card's bars")
    print(f"node card: {node}, signal bars at {latency}")

    core.join()
    assert core.port is not None, "the core never answered on a mixed inbound"
    proxy_on = ("'manual'", "'127.0.0.1'", str(core.port))
    press_system_proxy(app, tr, lambda s: s == proxy_on, f"the desktop proxy set to {proxy_on}",
                       STEP_SECONDS)
    press_system_proxy(app, tr, lambda s: s == users, f"the user's own proxy settings {users} back",
                       STEP_SECONDS)
    # On again: hiding the window must leave it on; ending the app (the
    # runner's SIGTERM) must clear it.
    press_system_proxy(app, tr, lambda s: s == proxy_on, f"the desktop proxy set to {proxy_on}",
                       STEP_SECONDS)

    close_window(args.app_pid, args.support_dir, core.pid, core.port)
    assert proxy_state() == proxy_on, f"closing the window changed the proxy: {proxy_state()}"
    print(f"timing: core_spawned_ms={milliseconds(pressed, core.spawned_at)} "
          f"core_listening_ms={milliseconds(pressed, core.listening_at)} "
          f"node_shown_ms={milliseconds(pressed, node_shown_at)}")


def parse_arguments():
    parser = bundle_arguments(__doc__)
    return parser.parse_args()


if __name__ == "__main__":
    main(parse_arguments())
    print("sign_in_e2e.py: every step passed")
