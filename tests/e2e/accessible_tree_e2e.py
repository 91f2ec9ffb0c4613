#!/usr/bin/python3
"""Walks the accessible tree of every screen of the demo, as assistive tools
see it, in the language the app was started in: the sign-in screen (and the
toast of an empty sign-in), registration, password reset, the home tab, the
node sheet, a notice, the plans and the buy sheet, the settings tab and each
page and sheet it opens. On each screen every showing control that can be
focused or operated must have a name in that language, and every button and
toggle an action. Then it switches the language on the language page and
checks the settings and home tabs again, in the new language at once. Screens are opened and closed through the controls'
accessible actions, as a screen-reader user does.

Run by accessible_tree_e2e.sh, which starts the panel and the app."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.accessible_tree import LanguageCheck, audit, has_state, press  # noqa: E402
from e2e_support.driver_arguments import bundle_arguments  # noqa: E402
from e2e_support.home_tab import DEMO_NODES, GROUP_TAGS, NodeCard  # noqa: E402
from e2e_support.sign_in_screen import sign_in_as_demo, wait_for_sign_in  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45
# The demo panel's seeded notices (tools/demo_panel).
DEMO_NOTICE = "春节期间客服安排"
# Settings entries that open a page (True) or a sheet (False). Sign-out,
# the update check, the website and the live chat leave the app's screens.
# What the language page calls the two languages of the runs, and which
# one each run switches to.
LANGUAGE_NAMES = {"zh-CN": "简体中文", "en": "English"}
SWITCH_TO = {"zh-CN": "en", "en": "zh-CN"}
SETTINGS_ENTRIES = (("redeem.title", False), ("deposit.action", False),
                    ("settings.my_orders", True), ("settings.traffic_log", True),
                    ("settings.my_tickets", True), ("settings.invite", True),
                    ("settings.change_password", False), ("settings.language", True),
                    ("settings.advanced", True), ("settings.debug_log", True))


class Walk:
    def __init__(self, app, tr, language):
        self.app = app
        self.tr = tr
        self.language = language
        self.problems = []
        self.screens = []

    def check(self, screen):
        result = audit(self.app.root, self.language)
        self.screens.append(screen)
        self.problems += [f"[{screen}] {p}" for p in result.problems]
        summary = ", ".join(f"{n} {r}" for r, n in sorted(result.roles.items()) if r in
                            ("push button", "toggle button", "radio button", "page tab", "text",
                             "password text", "dialog", "notification"))
        print(f"{screen}: {len(result.problems)} problems; {summary}")
        return result

    def button(self, key, role="push button"):
        return self.app.wait_for(role, STEP_SECONDS, name=self.tr(key))

    def dialogs(self):
        return self.app.showing("dialog")

    def open_sheet(self, node, screen):
        before = len(self.dialogs())
        press(node)
        wait_until(lambda: len(self.dialogs()) > before, STEP_SECONDS, f"the {screen} sheet")
        result = self.check(screen)
        for dialog in self.dialogs():
            assert dialog.name, f"the {screen} sheet is a dialog without a name"
        return result

    def close_sheet(self):
        """Through the dimmed backdrop's action: the top sheet closes."""
        before = len(self.dialogs())
        closers = self.app.showing("push button", name=self.tr("common.close"))
        assert closers, "no close action on the sheet's backdrop"
        press(closers[-1])
        wait_until(lambda: len(self.dialogs()) < before, STEP_SECONDS, "the sheet to close")

    def open_page(self, node, screen, inside=None):
        """Opens a pushed page, checks it, walks on with `inside(audit)`, and
        goes back with the page's back button."""
        press(node)
        back = wait_until(lambda: self.app.one("push button", name=self.tr("common.back")),
                          STEP_SECONDS, f"the {screen} page's back button")
        result = self.check(screen)
        if inside:
            inside(result)
        press(back)
        wait_until(lambda: not _still_showing(back), STEP_SECONDS, f"the {screen} page to close")


def _still_showing(node):
    try:
        return has_state(node, pyatspi.STATE_SHOWING)
    except Exception:  # noqa: BLE001 - gone from the tree
        return False


def walk_proxy_pages(walk, tr):
    """Inside the proxy settings page: the routing-rule and chain-proxy
    pages and the editor each opens for a new entry."""
    def inside(prefix):
        def walk_editor(page):
            add = next((node for role, name, node in page.controls
                        if role == "push button" and name == tr(f"{prefix}.add_title")), None)
            assert add is not None, f"no {prefix}.add_title button"
            walk.open_sheet(add, f"{prefix} editor")
            walk.close_sheet()
        return walk_editor

    def walk_pages(page):
        for prefix in ("routing", "chain"):
            entry = page.find("push button", tr(f"{prefix}.title"))
            assert entry is not None, f"no {prefix}.title entry on the proxy settings page"
            walk.open_page(entry, f"{prefix} page", inside(prefix))
    return walk_pages


def walk_tickets(walk, tr):
    def walk_create(page):
        create = page.find("push button", tr("ticket.create"))
        assert create is not None, "no ticket.create button"
        walk.open_sheet(create, "new ticket sheet")
        walk.close_sheet()
    return walk_create


def walk_sign_in(walk, tr):
    _, _, submit = wait_for_sign_in(walk.app, tr, START_SECONDS)
    walk.check("sign-in")
    # An empty sign-in is refused with a toast: a notification, announced.
    press(submit)
    toast = walk.app.wait_for("notification", STEP_SECONDS, name=tr("auth.enter_email_password"))
    print(f"sign-in: the toast is a notification named {toast.name!r}")

    for key, screen in (("auth.no_account_question", "registration"),
                        ("auth.forgot_password_question", "password reset")):
        press(walk.button(key))
        walk.button("common.back")
        walk.check(screen)
        press(walk.button("common.back"))
        wait_for_sign_in(walk.app, tr, STEP_SECONDS)


def walk_home(walk, tr):
    sign_in_as_demo(walk.app, tr, START_SECONDS)
    card = NodeCard(walk.app, tr)
    wait_until(card.shown_latency, START_SECONDS, "a latency on the node card")
    proxy = walk.button("home.system_proxy", role="toggle button")
    assert not has_state(proxy, pyatspi.STATE_CHECKED), "the proxy tile reads checked before use"
    walk.check("home")

    sheet = walk.open_sheet(card.find(), "node sheet")
    rows = [node for role, name, node in sheet.controls
            if role == "radio button" and name in DEMO_NODES + GROUP_TAGS]
    assert rows, "the node sheet shows no radio items"
    chosen = [r.name for r in rows if has_state(r, pyatspi.STATE_CHECKED)]
    assert len(chosen) == 1, f"not one node row checked: {chosen}"
    measured = [r for r in rows if re.search(r"[0-9]+ ms", r.description or "")]
    assert measured, "no node row describes its latency"
    print(f"node sheet: {len(rows)} radio items, {chosen[0]!r} checked, "
          f"{len(measured)} describe a latency (e.g. {measured[0].description!r})")
    walk.close_sheet()

    notice = walk.app.wait_for("push button", STEP_SECONDS, name=DEMO_NOTICE)
    walk.open_sheet(notice, "notice sheet")
    walk.close_sheet()


def walk_plans(walk, tr):
    tab = walk.button("tab.purchase", role="page tab")
    press(tab)
    wait_until(lambda: has_state(tab, pyatspi.STATE_SELECTED), STEP_SECONDS, "the plans tab selected")
    kinds = [walk.button(k, role="radio button") for k in ("purchase.recurring", "purchase.traffic_pack")]
    checked = [k.name for k in kinds if has_state(k, pyatspi.STATE_CHECKED)]
    assert checked == [tr("purchase.recurring")], f"the plan-kind switch reads {checked}"
    buy = wait_until(lambda: walk.app.showing("push button", name_test=lambda n: "¥" in (n or "")),
                     STEP_SECONDS, "a plan's buy button")
    walk.check("plans")
    walk.open_sheet(buy[0], "buy sheet")
    walk.close_sheet()
    press(kinds[1])
    wait_until(lambda: has_state(kinds[1], pyatspi.STATE_CHECKED), STEP_SECONDS,
               "the traffic-pack kind checked")
    assert not has_state(kinds[0], pyatspi.STATE_CHECKED), "both plan kinds read checked"
    walk.check("plans, traffic packs")


def walk_settings(walk, tr):
    tab = walk.button("tab.settings", role="page tab")
    press(tab)
    walk.button("settings.change_password")
    shown = walk.check("settings")
    inside = {"settings.advanced": walk_proxy_pages(walk, tr),
              "settings.my_tickets": walk_tickets(walk, tr)}
    for key, is_page in SETTINGS_ENTRIES:
        # Entries below the fold are not "showing": found by the walk.
        entry = shown.find("push button", tr(key))
        if entry is None:
            print(f"settings: no {key} entry in this build")
            continue
        if is_page:
            walk.open_page(entry, key, inside.get(key))
        else:
            walk.open_sheet(entry, key)
            walk.close_sheet()


def walk_language_switch(walk, bundle, locale):
    """On the language page, the other language; the tabs then speak it."""
    tr = walk.tr
    shown = walk.check("settings, before the switch")
    entry = shown.find("push button", tr("settings.language"))
    assert entry is not None, "no language entry on the settings tab"
    press(entry)
    choice = walk.app.wait_for("radio button", STEP_SECONDS, name=LANGUAGE_NAMES[locale])
    press(choice)
    walk.tr = Translations(bundle, locale).tr
    walk.language = LanguageCheck(bundle, locale)
    home = walk.button("tab.home", role="page tab")
    walk.check(f"settings in {locale}")
    press(home)
    wait_until(lambda: has_state(home, pyatspi.STATE_SELECTED), STEP_SECONDS, "the home tab selected")
    walk.button("home.system_proxy", role="toggle button")
    walk.check(f"home in {locale}")


def main(args):
    locale = os.environ["TREE_LOCALE"]
    tr = Translations(args.bundle, locale).tr
    walk = Walk(AccessibleApp(args.app_pid, START_SECONDS), tr, LanguageCheck(args.bundle, locale))
    walk_sign_in(walk, tr)
    walk_home(walk, tr)
    walk_plans(walk, tr)
    walk_settings(walk, tr)
    walk_language_switch(walk, args.bundle, SWITCH_TO[locale])
    print(f"walked {len(walk.screens)} screens in {locale}")
    if walk.problems:
        print("\n".join(walk.problems), file=sys.stderr)
        raise AssertionError(f"{len(walk.problems)} accessibility problems in {locale}")


def parse_arguments():
    parser = bundle_arguments(__doc__)
    return parser.parse_args()


if __name__ == "__main__":
    main(parse_arguments())
    print("accessible_tree_e2e.py: every screen passed")
