#!/usr/bin/python3
"""Screenshots of the keyboard focus ring for one theme, reached with the
keyboard alone: on the system-proxy tile, on a tab of the tab bar, on a row
of the node sheet and on the sheet's speed-test button.
Run by focus_ring_screenshots.sh."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.driver_arguments import screenshot_arguments  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.keyboard import named, press, tab_to, wait_focus  # noqa: E402
from e2e_support.sign_in_screen import sign_in_by_keyboard  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402
from e2e_support.x_window import XWindow  # noqa: E402

SECONDS = 60
# Long enough for the press, slide and fade animations to end.
SETTLE_SECONDS = 1.0


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, SECONDS)
    window = wait_until(lambda: XWindow.of_process(args.app_pid), SECONDS, "the app's window")
    window.take_keyboard_focus()

    def shoot(name):
        time.sleep(SETTLE_SECONDS)
        path = os.path.join(args.out, f"focus-{name}-{args.theme}.png")
        window.screenshot(path)
        print(f"wrote {path}")

    if args.sign_in:
        sign_in_by_keyboard(app, tr, SECONDS)
    card = NodeCard(app, tr)
    wait_until(card.shown_latency, SECONDS, "a latency on the node card")

    tab_to(app, named("toggle button", tr("home.system_proxy")), "the system-proxy tile")
    shoot("tile")
    tab_to(app, named("page tab", tr("tab.home")), "the home tab")
    shoot("tab")
    tab_to(app, lambda n: n.roleName == "push button" and card.find() is not None
           and n.name == card.find().name, "the node card")
    press("Return")
    row = wait_focus(app, lambda n: n.roleName == "radio button", "a row of the node sheet")
    first = row.name
    press("Down")
    wait_focus(app, lambda n: n.roleName == "radio button" and n.name != first, "the next row")
    shoot("row")
    # Back over the rows above it to the header.
    tab_to(app, named("push button", tr("home.speed_test")), "the sheet's speed-test button",
           backwards=True)
    shoot("sheet-button")
    press("Escape")


if __name__ == "__main__":
    main(screenshot_arguments(__doc__))
