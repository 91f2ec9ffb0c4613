#!/usr/bin/python3
"""Screenshots of the signed-in home tab for one theme, taken through the
accessibility tree as a user would get there: optionally the sign-in screen
first, then the home tab with a node, and the node sheet before, during and
after a speed test, the demo's HTML notice opened from the carousel, and
the plans tab, whose first plan describes itself in HTML, and the settings
tab.
Run by home_screenshots.sh."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from e2e_support.accessible_app import AccessibleApp, click  # noqa: E402
from e2e_support.accessible_tree import has_state, press  # noqa: E402
from e2e_support.core_process import core_pids, paused  # noqa: E402
from e2e_support.driver_arguments import screenshot_arguments  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo, wait_for_sign_in  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402
from e2e_support.x_window import XWindow  # noqa: E402

SECONDS = 60
# Long enough for the slide and fade animations to end.
SETTLE_SECONDS = 1.0
AUTO_GROUP = "自动选择（推荐）"
# The demo panel's notice whose content is HTML.
HTML_NOTICE = "春节期间客服安排"


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, SECONDS)
    window = wait_until(lambda: XWindow.of_process(args.app_pid), SECONDS, "the app's window")

    def shoot(name):
        path = os.path.join(args.out, f"{name}.png")
        window.screenshot(path)
        print(f"wrote {path}")

    if args.sign_in:
        wait_for_sign_in(app, tr, SECONDS)
        time.sleep(SETTLE_SECONDS)
        shoot("sign-in")
        sign_in_as_demo(app, tr, SECONDS)

    card = NodeCard(app, tr)
    wait_until(card.shown_node, SECONDS, "a node on the node card")
    time.sleep(SETTLE_SECONDS)
    shoot(f"home-{args.theme}")

    click(card.find())
    speed_test = app.wait_for("push button", SECONDS, name=tr("home.speed_test"))
    time.sleep(SETTLE_SECONDS)
    shoot(f"node-sheet-{args.theme}")

    # On loopback every latency answer comes within milliseconds: the core
    # is held still while the sheet is caught testing.
    (core_pid,) = core_pids(args.support_dir)
    with paused(core_pid):
        click(speed_test)
        wait_until(lambda: not app.showing("push button", name=tr("home.speed_test")), SECONDS,
                   "the speed-test button to give way to the spinner")
        time.sleep(SETTLE_SECONDS)
        shoot(f"node-sheet-testing-{args.theme}")

    app.wait_for("push button", SECONDS, name=tr("home.speed_test"))
    time.sleep(SETTLE_SECONDS)
    shoot(f"node-sheet-tested-{args.theme}")

    # The demo's first notice is HTML: back to the tab, to its page, open it.
    click(app.wait_for("radio button", SECONDS, name=AUTO_GROUP))
    time.sleep(SETTLE_SECONDS)
    # The first of the carousel's page dots, "Notice 1 of N".
    dot = re.compile(re.escape(tr("home.notice_page")).replace(re.escape("{}"), r"(\d+)"))
    click(app.wait_for("radio button", SECONDS,
                       name_test=lambda n: (m := dot.fullmatch(n or "")) is not None and m[1] == "1"))
    time.sleep(SETTLE_SECONDS)
    # Through its action: the carousel may turn on between finding the
    # notice and a click at where it was.
    press(app.wait_for("push button", SECONDS, name=HTML_NOTICE))
    closer = app.wait_for("push button", SECONDS, name=tr("common.close"))
    time.sleep(SETTLE_SECONDS)
    shoot(f"notice-html-{args.theme}")

    # Through the sheet's backdrop to the plans tab.
    press(closer)
    wait_until(lambda: not app.showing("push button", name=tr("common.close")), SECONDS,
               "the notice sheet to close")
    tab = app.wait_for("page tab", SECONDS, name=tr("tab.purchase"))
    press(tab)
    wait_until(lambda: has_state(tab, pyatspi.STATE_SELECTED), SECONDS, "the plans tab selected")
    wait_until(lambda: app.showing("push button", name_test=lambda n: "¥" in (n or "")), SECONDS,
               "a plan's buy button")
    time.sleep(SETTLE_SECONDS)
    shoot(f"plans-{args.theme}")

    # And the settings tab, built after the home tab like the plans.
    tab = app.wait_for("page tab", SECONDS, name=tr("tab.settings"))
    press(tab)
    wait_until(lambda: has_state(tab, pyatspi.STATE_SELECTED), SECONDS, "the settings tab selected")
    app.wait_for("push button", SECONDS, name=tr("settings.change_password"))
    time.sleep(SETTLE_SECONDS)
    shoot(f"settings-{args.theme}")


if __name__ == "__main__":
    main(screenshot_arguments(__doc__))
