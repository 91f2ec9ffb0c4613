#!/usr/bin/python3
"""A keyboard user's way through the app, through AT-SPI and synthetic keys
only (the pointer is never moved): sign in from the e-mail field the screen
starts on, Tab to the system-proxy tile and switch it on with Space (the
desktop's proxy settings change and the tile reads checked), open the node
sheet from the node card with Enter, move to another node with an arrow key
and choose it with Enter (the core's selector follows), open the sheet again
and close it with Escape (the focus is back on the node card), switch to the
plans tab with Ctrl+2 and back with Ctrl+1, and sign out from the settings
tab (Ctrl+3).

Run by drive_e2e.sh, which starts the panel and the app."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.clash_api import ClashApiWatch  # noqa: E402
from e2e_support.core_process import core_pids  # noqa: E402
from e2e_support.driver_arguments import bundle_arguments  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.keyboard import combo, describe, named, press, tab_to, wait_focus  # noqa: E402
from e2e_support.sign_in_screen import sign_in_by_keyboard, wait_for_sign_in  # noqa: E402
from e2e_support.system_proxy import proxy_state  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import Timeout, wait_until  # noqa: E402
from e2e_support.x_window import XWindow  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def switch_system_proxy_on(app, tr):
    tile = tab_to(app, named("toggle button", tr("home.system_proxy")), "the system-proxy tile")
    assert not checked(tile), "the system-proxy tile reads checked before it was switched on"
    press("space")
    state = wait_until(lambda: (lambda s: s if s[0] == "'manual'" else None)(proxy_state()),
                       STEP_SECONDS, "the desktop proxy set by Space on the tile")
    wait_until(lambda: checked(tile), STEP_SECONDS, "the tile to read checked")
    print(f"system proxy: Space on the tile; mode {state[0]}, http {state[1]}:{state[2]}; the tile reads checked")


def node_card_test(card):
    return lambda n: n.roleName == "push button" and card.find() is not None and n.name == card.find().name


def open_node_sheet(app, card):
    press("Return")
    return wait_focus(app, lambda n: n.roleName == "radio button", "the focus on a row of the node sheet")


def choose_other_node(app, card, api):
    before = api.selector_now()
    assert before, "the core's selector does not answer"
    row = open_node_sheet(app, card)
    # Read now: the row goes with the sheet.
    start = row.name
    assert start == before, f"the sheet opened on {start!r} while the core routes through {before!r}"
    other = lambda n: n.roleName == "radio button" and n.name != start  # noqa: E731
    press("Down")
    try:
        moved = wait_focus(app, other, "Down to the next row", seconds=3)
    except Timeout:  # the chosen row is the last one
        press("Up")
        moved = wait_focus(app, other, "Up to the row before")
    target = moved.name
    press("Return")
    wait_until(lambda: api.selector_now() == target, STEP_SECONDS,
               f"the core's selector on {target!r} (it was {before!r})")
    wait_focus(app, node_card_test(card), "the focus back on the node card")
    print(f"node sheet: opened on {start!r}, arrow to {target!r}, Enter; the core routes through it")
    return target


def escape_node_sheet(app, card, api, chosen):
    open_node_sheet(app, card)
    press("Escape")
    wait_until(lambda: not app.showing("radio button"), STEP_SECONDS, "the node sheet closed by Escape")
    wait_focus(app, node_card_test(card), "the focus back on the node card after Escape")
    assert api.selector_now() == chosen, "Escape changed the core's selector"
    print("node sheet: Escape closes it, the focus is back on the node card")


def tab_selected(app, name):
    tab = app.one("page tab", name=name)
    return tab is not None and tab.getState().contains(pyatspi.STATE_SELECTED)


def switch_tabs(app, tr):
    combo("<Control>2")
    wait_until(lambda: tab_selected(app, tr("tab.purchase")), STEP_SECONDS, "Ctrl+2 to the plans tab")
    combo("<Control>1")
    wait_until(lambda: tab_selected(app, tr("tab.home")), STEP_SECONDS, "Ctrl+1 back to the home tab")
    print("tabs: Ctrl+2 selects the plans tab, Ctrl+1 the home tab again")


def sign_out(app, tr):
    combo("<Control>3")
    wait_until(lambda: tab_selected(app, tr("tab.settings")), STEP_SECONDS, "Ctrl+3 to the settings tab")
    tab_to(app, named("push button", tr("auth.logout")), "the sign-out row")
    press("Return")
    confirm = tab_to(app, named("push button", tr("settings.confirm_logout")), "the sheet's confirm button")
    press("Return")
    print(f"sign-out: Tab to {describe(confirm)} in the sheet, Enter")


def main(args):
    tr = Translations(args.bundle).tr
    api = ClashApiWatch(args.support_dir)
    app = AccessibleApp(args.app_pid, START_SECONDS)
    window = wait_until(lambda: XWindow.of_process(args.app_pid), START_SECONDS, "the app's window")
    window.take_keyboard_focus()

    sign_in_by_keyboard(app, tr, START_SECONDS)
    print("sign-in: typed from the e-mail field on, Tab to the password, Enter")
    wait_until(lambda: core_pids(args.support_dir), START_SECONDS, "the core process")
    card = NodeCard(app, tr)
    wait_until(card.shown_latency, START_SECONDS, "a latency on the node card")
    wait_until(api.ready, STEP_SECONDS, "the core's control API address")

    switch_system_proxy_on(app, tr)
    tab_to(app, node_card_test(card), "the node card")
    chosen = choose_other_node(app, card, api)
    escape_node_sheet(app, card, api, chosen)
    switch_tabs(app, tr)
    sign_out(app, tr)

    wait_for_sign_in(app, tr, STEP_SECONDS)
    wait_until(lambda: not core_pids(args.support_dir), STEP_SECONDS, "no core process")
    state = proxy_state()
    assert state[0] == "'none'", f"the desktop proxy is still {state} after signing out"
    api.stop()
    print("sign-out: the sign-in screen shows, no core, the desktop proxy cleared")


if __name__ == "__main__":
    main(bundle_arguments(__doc__).parse_args())
    print("keyboard_e2e.py: every step passed")
