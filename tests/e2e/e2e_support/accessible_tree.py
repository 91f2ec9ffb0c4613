"""What assistive tools are told about one screen, checked as a whole: every
showing control a user can focus or operate has a name, in the current
language (not another language's text, not a raw translation key, not the
name of an icon glyph), and every button and toggle offers an action.

GTK calls a widget "showing" only while it is inside its scroller's visible
part; the rest of a scrolled list is what the user scrolls to, so below a
showing scroll pane the walk takes every visible widget.

TREE_DUMP=1 in the environment prints every node walked, for finding what a
problem line points at."""
import json
import os
import re
import time

import pyatspi

# Roles a user operates: without a name a screen reader says only the role.
OPERABLE_ROLES = {"push button", "toggle button", "radio button", "check box", "page tab",
                  "menu item", "link", "text", "password text", "entry", "combo box",
                  "spin button", "slider", "list item"}
# Roles that do nothing for a screen-reader user without an action.
NEEDS_ACTION = {"push button", "toggle button"}
# A Material icon's ligature name ("refresh", "visibility_off"): what an icon
# drawn as text says when nothing better names it.
ICON_NAME = re.compile(r"[a-z]+(_[a-z]+)*")
LOCALES = ("zh-CN", "zh-HK", "en", "ja", "ko", "vi")


def _flatten(node, prefix, into):
    for key, value in node.items():
        if isinstance(value, dict):
            _flatten(value, f"{prefix}{key}.", into)
        else:
            into[f"{prefix}{key}"] = value


class LanguageCheck:
    """Tells texts that do not belong on a screen in `locale` apart."""

    def __init__(self, bundle_dir, locale):
        tables = {}
        for name in LOCALES:
            path = os.path.join(bundle_dir, "data", "assets", "translations", f"{name}.json")
            with open(path, encoding="utf-8") as f:
                table = {}
                _flatten(json.load(f), "", table)
                tables[name] = table
        self.keys = set(tables[locale])
        self.current = set(tables[locale].values())
        self.foreign = set().union(*(set(t.values()) for n, t in tables.items() if n != locale))
        self.foreign -= self.current

    def problem(self, text):
        if text in self.keys:
            return "is a raw translation key"
        if text in self.foreign:
            return "is a text of another language"
        if ICON_NAME.fullmatch(text) and text not in self.current:
            return "looks like an icon's glyph name"
        return None


def _has(states, state):
    return states.contains(state)


def _actions(node):
    try:
        return node.queryAction().nActions
    except NotImplementedError:
        return 0


def _label(node):
    return f"{node.getRoleName()} {node.name!r}"


class Audit:
    def __init__(self):
        self.problems = []
        self.roles = {}
        # (role, name, node) of every control walked, to find them by.
        self.controls = []

    def find(self, role, name):
        found = [node for r, n, node in self.controls if r == role and n == name]
        return found[0] if len(found) == 1 else None


def _audit_once(root, language):
    """The audit of the shown part of the tree; raises when the tree changes
    under the walk."""
    result = Audit()
    problems = result.problems
    roles = result.roles
    stack = [(child, _label(child), False) for child in root]
    while stack:
        node, path, scrolled = stack.pop()
        states = node.getState()
        shown = _has(states, pyatspi.STATE_SHOWING) or (scrolled and _has(states, pyatspi.STATE_VISIBLE))
        if not shown:
            continue  # nor are its children
        role = node.getRoleName()
        roles[role] = roles.get(role, 0) + 1
        if os.environ.get("TREE_DUMP"):
            print(f"  {path}")
        name = (node.name or "").strip()
        description = (node.description or "").strip()
        actions = _actions(node)
        # GTK's scrolled window says it is focusable but hands the focus to
        # its content: nothing a screen reader stops at.
        focusable = _has(states, pyatspi.STATE_FOCUSABLE) and role != "scroll pane"
        operable = focusable or actions > 0 or role in OPERABLE_ROLES
        if operable:
            result.controls.append((role, name, node))
        if operable and not name:
            problems.append(f"{path}: a showing {role} without a name")
        if role in NEEDS_ACTION and actions == 0:
            problems.append(f"{path}: a {role} without an action")
        for what, text in (("name", name), ("description", description)):
            if text and (problem := language.problem(text)):
                problems.append(f"{path}: its {what} {text!r} {problem}")
        scrolled = scrolled or role == "scroll pane"
        for child in reversed(list(node)):
            stack.append((child, f"{path} > {_label(child)}", scrolled))
    return result


def audit(root, language, attempts=6):
    """Walks the shown tree under `root` (the application); returns its
    Audit. A walk that meets a widget torn down meanwhile (a screen still
    sliding in) is done again."""
    last_error = None
    for _ in range(attempts):
        try:
            return _audit_once(root, language)
        except Exception as error:  # noqa: BLE001 - D-Bus errors of dead objects vary
            last_error = error
            time.sleep(0.5)
    raise AssertionError(f"the accessible tree never held still for a walk: {last_error!r}")


def has_state(node, state):
    return _has(node.getState(), state)


def press(node):
    """Runs the node's first action, as a screen reader's "activate" does."""
    action = node.queryAction()
    assert action.nActions > 0, f"{_label(node)} offers no action"
    action.doAction(0)
