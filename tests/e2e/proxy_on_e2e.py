#!/usr/bin/python3
"""Switches the desktop proxy on in a bundle that is signed in already (its
start-up connects by itself): waits for a node on the node card, then presses
the system-proxy tile until the desktop points at the core's inbound.
Run by proxy_guard_e2e.sh."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.system_proxy import press_system_proxy  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, START_SECONDS)
    card = NodeCard(app, tr)
    wait_until(card.shown_node, START_SECONDS, "a node on the node card")
    press_system_proxy(app, tr, lambda s: s[0] == "'manual'" and s[1] == "'127.0.0.1'",
                       "the desktop proxy pointed at the app", STEP_SECONDS)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    main(parser.parse_args())
