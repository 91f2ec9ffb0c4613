"""The desktop's proxy settings as any other program reads them, and the
home tab's switch that sets them."""
import subprocess

import pyatspi

from e2e_support.accessible_app import click
from e2e_support.waiting import wait_until


def gsetting(schema, key):
    """The value as GVariant text, e.g. "'manual'" or "12450"."""
    return subprocess.run(["gsettings", "get", schema, key], check=True, capture_output=True,
                          text=True).stdout.strip()


def proxy_state():
    """(mode, http host, http port) of org.gnome.system.proxy."""
    return (gsetting("org.gnome.system.proxy", "mode"),
            gsetting("org.gnome.system.proxy.http", "host"),
            gsetting("org.gnome.system.proxy.http", "port"))


def system_proxy_tile(app, tr, seconds):
    """The home tab's system-proxy tile: a toggle button, checked while the
    desktop's traffic goes through the core."""
    return app.wait_for("toggle button", seconds, name=tr("home.system_proxy"))


def press_system_proxy(app, tr, wanted, what, seconds):
    """Presses the home tab's system-proxy tile and waits until the desktop's
    proxy settings satisfy `wanted` (mode, http host, http port); then the
    tile must read the other checked state than before."""
    tile = system_proxy_tile(app, tr, seconds)
    on = not tile.getState().contains(pyatspi.STATE_CHECKED)
    click(tile)

    def settled():
        state = proxy_state()
        return state if wanted(state) else None

    state = wait_until(settled, seconds, what)
    wait_until(lambda: tile.getState().contains(pyatspi.STATE_CHECKED) == on, seconds,
               f"the tile to read {'checked' if on else 'not checked'}")
    print(f"system proxy: mode {state[0]}, http {state[1]}:{state[2]}; the tile reads "
          f"{'checked' if on else 'not checked'}")
