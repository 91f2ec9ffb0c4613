"""The keyboard, as a user without a pointer has it: synthetic key presses,
and the focused control read back through AT-SPI."""
import pyatspi
from dogtail import rawinput

from e2e_support.waiting import wait_until

# Tab presses allowed to reach a control: more than any screen has.
MAX_TABS = 40


def describe(node):
    return f"{node.roleName} {node.name!r}" if node is not None else "nothing"


def press(key):
    rawinput.pressKey(key)


def combo(keys):
    """A key with modifiers, e.g. "<Control>2"."""
    rawinput.keyCombo(keys)


def focused(app):
    """The control that has the keyboard focus, or None. Searched among all
    widgets: GTK may not call a row "showing" at the edge of its list even
    as it scrolls it into view."""
    found = app.root.findChildren(lambda n: n.getState().contains(pyatspi.STATE_FOCUSED),
                                  showingOnly=False)
    return found[0] if len(found) == 1 else None


def wait_focus(app, test, what, seconds=10):
    """Waits until the focused control passes `test`; returns it."""
    def passing():
        node = focused(app)
        return node if node is not None and test(node) else None
    return wait_until(passing, seconds, what, interval=0.15)


def tab_to(app, test, what, backwards=False):
    """Presses Tab (Shift+Tab) until the focused control passes `test`;
    returns it."""
    for _ in range(MAX_TABS):
        node = focused(app)
        if node is not None and test(node):
            return node
        if backwards:
            combo("<Shift>ISO_Left_Tab")
        else:
            press("Tab")
    raise AssertionError(f"{MAX_TABS} Tab presses never reached {what} (last: {describe(focused(app))})")


def named(role, name):
    return lambda n: n.roleName == role and n.name == name
