"""The desktop's proxy settings as any other program reads them."""
import subprocess


def gsetting(schema, key):
    """The value as GVariant text, e.g. "'manual'" or "12450"."""
    return subprocess.run(["gsettings", "get", schema, key], check=True, capture_output=True,
                          text=True).stdout.strip()


def proxy_state():
    """(mode, http host, http port) of org.gnome.system.proxy."""
    return (gsetting("org.gnome.system.proxy", "mode"),
            gsetting("org.gnome.system.proxy.http", "host"),
            gsetting("org.gnome.system.proxy.http", "port"))
