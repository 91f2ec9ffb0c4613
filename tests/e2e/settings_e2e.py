#!/usr/bin/python3
"""Signs in, turns the system proxy on, opens the settings tab, switches the
interface to English on the language page and sees the tab bar in English,
then signs out through the confirmation sheet: the sign-in screen shows with
no way back, no core process is left, the desktop proxy is cleared and the
Secret Service holds no sign-in token.

Run by drive_e2e.sh, which starts the panel and the app."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gi  # noqa: E402

gi.require_version("Secret", "1")
from gi.repository import Secret  # noqa: E402

from dogtail import rawinput  # noqa: E402

from e2e_support.accessible_app import AccessibleApp, click  # noqa: E402
from e2e_support.core_process import core_pids  # noqa: E402
from e2e_support.driver_arguments import bundle_arguments  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo, wait_for_sign_in  # noqa: E402
from e2e_support.system_proxy import press_system_proxy, proxy_state  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45
APP_ID = "app.pemtra.app.qiv"
WHEEL_DOWN = 5


def stored_token():
    """The sign-in token the app keeps in the Secret Service, or None."""
    schema = Secret.Schema.new(APP_ID, Secret.SchemaFlags.NONE, {"key": Secret.SchemaAttributeType.STRING})
    return Secret.password_lookup_sync(schema, {"key": "auth_token"}, None)


def scroll_to(app, name, tab_bar_button):
    """Turns the mouse wheel over the settings list, as a user scrolls, until
    the push button `name` shows fully above the floating tab bar."""
    x = tab_bar_button.position[0]
    bar_top = tab_bar_button.position[1] - 20
    list_y = bar_top - 150

    def in_view():
        node = app.one("push button", name=name)
        if node is not None and node.position[1] + node.size[1] < bar_top:
            return node
        rawinput.click(x, list_y, button=WHEEL_DOWN)
        return None

    return wait_until(in_view, STEP_SECONDS, f"{name!r} scrolled into view", interval=0.3)


def open_settings(app, tr):
    tab = app.wait_for("page tab", STEP_SECONDS, name=tr("tab.settings"))
    click(tab)
    app.wait_for("push button", STEP_SECONDS, name=tr("settings.change_password"))
    print("settings: the tab shows")
    return tab


def switch_to_english(app, tr, en):
    tab = open_settings(app, tr)
    click(scroll_to(app, tr("settings.language"), tab))
    click(app.wait_for("radio button", STEP_SECONDS, name="English"))
    for key in ("tab.home", "tab.purchase", "tab.settings"):
        app.wait_for("page tab", STEP_SECONDS, name=en(key))
    print("language: the tab bar reads " + ", ".join(en(k) for k in ("tab.home", "tab.purchase", "tab.settings")))


def sign_out(app, en):
    tab = app.wait_for("page tab", STEP_SECONDS, name=en("tab.settings"))
    card = scroll_to(app, en("auth.logout"), tab)
    card_place = tuple(card.position)
    click(card)
    # In English the card and the sheet's confirm button read the same; the
    # sheet's is the other one.
    confirm = wait_until(
        lambda: next((b for b in app.showing("push button", name=en("settings.confirm_logout"))
                      if tuple(b.position) != card_place), None),
        STEP_SECONDS, "the sign-out sheet's confirm button")
    click(confirm)
    print("sign-out: confirmed")


def main(args):
    tr = Translations(args.bundle).tr
    en = Translations(args.bundle, "en").tr
    app = AccessibleApp(args.app_pid, START_SECONDS)

    sign_in_as_demo(app, tr, START_SECONDS)
    wait_until(lambda: core_pids(args.support_dir), START_SECONDS, "the core process")
    # The switches take taps once the core answers: its latencies show then.
    wait_until(NodeCard(app, tr).shown_latency, START_SECONDS, "a latency on the node card")
    press_system_proxy(app, tr, lambda s: s[0] == "'manual'", "the desktop proxy set", STEP_SECONDS)
    assert stored_token(), "no sign-in token in the Secret Service after signing in"

    switch_to_english(app, tr, en)
    sign_out(app, en)

    wait_for_sign_in(app, en, STEP_SECONDS)
    print("sign-in screen: shows, in English")
    wait_until(lambda: not core_pids(args.support_dir), STEP_SECONDS, "no core process")
    state = proxy_state()
    assert state[0] == "'none'", f"the desktop proxy is still {state} after signing out"
    assert stored_token() is None, "the sign-in token is still in the Secret Service"
    # No way back to the dashboard: Escape leaves the sign-in screen where it is.
    rawinput.pressKey("Escape")
    wait_for_sign_in(app, en, STEP_SECONDS)
    assert app.one("page tab", name=en("tab.settings")) is None, "the dashboard is still reachable"
    print("sign-out: no core, proxy cleared, no token, no way back")


def parse_arguments():
    parser = bundle_arguments(__doc__)
    return parser.parse_args()


if __name__ == "__main__":
    main(parse_arguments())
    print("settings_e2e.py: every step passed")
