#!/usr/bin/python3
"""Switches the system proxy on in a running, signed-in app, as a user would,
and waits until the desktop points at the app's core.

Run by proxy_guard_e2e.sh."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.core_process import core_pids, mixed_inbound_port  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from sign_in_e2e import START_SECONDS, check_dashboard, press_system_proxy  # noqa: E402


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, START_SECONDS)
    check_dashboard(app, tr)
    # As a user would: once the connection is up (the core answers).
    core = wait_until(lambda: (core_pids(args.support_dir) or [None])[0], START_SECONDS, "the core")
    wait_until(lambda: mixed_inbound_port(core, seconds=0.05), START_SECONDS, "the core's mixed inbound")
    press_system_proxy(app, tr, lambda s: s[0] == "'manual'" and s[1] == "'127.0.0.1'",
                       "the desktop proxy pointed at the app")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--support-dir", required=True)
    main(parser.parse_args())
