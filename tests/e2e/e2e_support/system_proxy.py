"""The desktop's proxy settings as any other program reads them."""
import subprocess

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


def press_system_proxy(app, tr, wanted, what, seconds):
    """Presses the home tab's system-proxy tile and waits until the desktop's
    proxy settings satisfy `wanted` (mode, http host, http port)."""
    tile = app.wait_for("push button", seconds, name=tr("home.system_proxy"))
    click(tile)

    def settled():
        state = proxy_state()
        return state if wanted(state) else None

    state = wait_until(settled, seconds, what)
    print(f"system proxy: mode {state[0]}, http {state[1]}:{state[2]}")
