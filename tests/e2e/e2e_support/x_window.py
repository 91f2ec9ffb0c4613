"""The app's top-level X window, seen, photographed and closed as a window
manager would: no window manager runs under Xvfb, so the close button's
message is sent directly."""
import subprocess

from Xlib import X, Xatom, display, protocol


class XWindow:
    def __init__(self, window, connection):
        self._window = window
        self._display = connection

    @staticmethod
    def of_process(pid):
        """The viewable top-level window whose _NET_WM_PID is `pid`, or None."""
        connection = display.Display()
        pid_atom = connection.intern_atom("_NET_WM_PID")
        for window in connection.screen().root.query_tree().children:
            prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if prop is None or list(prop.value) != [pid]:
                continue
            if window.get_attributes().map_state == X.IsViewable:
                return XWindow(window, connection)
        connection.close()
        return None

    def viewable(self):
        return self._window.get_attributes().map_state == X.IsViewable

    def take_keyboard_focus(self):
        """Gives the window the keyboard, as a window manager does when the
        user switches to it (Alt+Tab): no pointer involved."""
        self._window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self._display.sync()

    def request_close(self):
        """What the title bar's close button makes the window manager send."""
        protocols = self._display.intern_atom("WM_PROTOCOLS")
        delete = self._display.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(
            window=self._window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self._window.send_event(message, event_mask=X.NoEventMask)
        self._display.flush()

    def screenshot(self, path):
        """The window's content as a PNG (ImageMagick's import)."""
        subprocess.run(["import", "-window", hex(self._window.id), path], check=True)
