"""The app as assistive tools see it: found by its process id in the AT-SPI
tree and searched by role and accessible name, among showing widgets only
(hidden pages of a stack stay in the tree)."""
import sys
import time

from dogtail import config

# Before the rest of dogtail loads: it opens its log file on import.
config.config.logDebugToStdOut = False
config.config.logDebugToFile = False
# Searches here poll with their own deadlines; dogtail's retries would only
# stretch them.
config.config.searchCutoffCount = 1
# The scripts wait for what a click changes; dogtail's fixed second after
# every click only slows them down.
config.config.actionDelay = 0.2

from dogtail import rawinput, tree  # noqa: E402

from e2e_support.waiting import wait_until  # noqa: E402

# dogtail sends uncaught errors to its debug log only; a failing step must
# show its error where the test runner looks.
sys.excepthook = sys.__excepthook__


def _application_of(pid):
    for application in tree.root.applications():
        if application.get_process_id() == pid:
            return application
    return None


class AccessibleApp:
    def __init__(self, pid, seconds):
        self.pid = pid
        self.root = wait_until(lambda: _application_of(pid), seconds,
                               f"process {pid} on the accessibility bus")

    def showing(self, role, name=None, name_test=None):
        """Showing widgets of `role` whose name equals `name` or passes
        `name_test`. dogtail drops a search that meets a widget torn down
        meanwhile (an empty result); the next poll sees the new tree."""
        def matches(node):
            if node.roleName != role:
                return False
            if name is not None:
                return node.name == name
            return name_test is None or name_test(node.name)
        return self.root.findChildren(matches, showingOnly=True)

    def one(self, role, name=None, name_test=None):
        """The one showing widget that matches, or None (also when several do)."""
        found = self.showing(role, name=name, name_test=name_test)
        return found[0] if len(found) == 1 else None

    def wait_for(self, role, seconds, name=None, name_test=None):
        return wait_until(lambda: self.one(role, name=name, name_test=name_test), seconds,
                          f"one showing {role} named {name!r}" if name is not None
                          else f"one showing {role} of the wanted name")


def click(node, seconds=10):
    """Clicks the middle of the widget once it stands still (screens slide
    in, and a click aimed at a moving widget lands beside it); returns the
    monotonic time of the click."""
    previous = None

    def still():
        nonlocal previous
        place = (tuple(node.position), tuple(node.size))
        settled = place == previous
        previous = place
        return settled

    wait_until(still, seconds, f"{node.roleName} {node.name!r} to stand still", interval=0.15)
    clicked = time.monotonic()
    node.click()
    return clicked


def type_into(entry, text):
    """Clicks the entry, as a user would to focus it, and types the text key
    by key. A password entry reports its bullets only, so there the count of
    characters is what can be checked."""
    click(entry)
    wait_until(lambda: entry.focused, 5, f"focus in {entry.name!r}")
    rawinput.typeText(text)
    if entry.roleName == "password text":
        wait_until(lambda: len(entry.text) == len(text), 5,
                   f"{len(text)} characters in {entry.name!r}")
    else:
        wait_until(lambda: entry.text == text, 5, f"{text!r} in {entry.name!r}")
