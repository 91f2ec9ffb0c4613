#!/usr/bin/python3
"""Switches the desktop proxy on in a bundle that is signed in already (its
start-up connects by itself): waits for a node on the node card, then presses
the system-proxy tile until the desktop points at the core's inbound. Then
kills the core as a crash would and times the app's recovery: a new core, the
desktop pointed at it again, and the toast that says so.
Run by proxy_guard_e2e.sh."""
import argparse
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp  # noqa: E402
from e2e_support.core_process import core_pids  # noqa: E402
from e2e_support.home_tab import NodeCard  # noqa: E402
from e2e_support.system_proxy import press_system_proxy, proxy_state  # noqa: E402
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
    pointed = proxy_state()

    (dead,) = core_pids(args.support_dir)
    recovered = {}

    def watch():
        # Polls faster than the accessibility tree can be searched.
        deadline = time.monotonic() + STEP_SECONDS
        while time.monotonic() < deadline:
            pids = core_pids(args.support_dir)
            if pids and pids != [dead] and proxy_state() == pointed:
                recovered.update(at=time.monotonic(), pids=pids)
                return
            time.sleep(0.02)

    watcher = threading.Thread(target=watch, daemon=True)
    killed_at = time.monotonic()
    os.kill(dead, signal.SIGKILL)
    watcher.start()
    toast = app.wait_for("notification", STEP_SECONDS, name=tr("home.core_restarted"))
    watcher.join()
    assert recovered, "no new core with the desktop pointed at it again"
    took = round((recovered["at"] - killed_at) * 1000)
    print(f"kill -9 of the core to a new core {recovered['pids']} with the proxy back on "
          f"{pointed[1]}:{pointed[2]}: {took} ms; the toast said {toast.name!r}")
    assert took < 2000, f"the recovery took {took} ms"


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--support-dir", required=True)
    main(parser.parse_args())
