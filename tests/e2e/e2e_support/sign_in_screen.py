"""The sign-in screen, filled in and submitted as a user would: with the
pointer, or with the keyboard alone."""
from dogtail import rawinput

from e2e_support.accessible_app import click, type_into
from e2e_support.waiting import wait_until

# The demo panel's published demo account (tools/demo_panel/README.md).
DEMO_EMAIL = "demo@example.com"
DEMO_PASSWORD = "demo123456"


def wait_for_sign_in(app, tr, seconds):
    """The e-mail entry, the password entry and the submit button, once the
    screen shows."""
    email = app.wait_for("text", seconds, name=tr("auth.email_hint"))
    password = app.wait_for("password text", seconds, name=tr("auth.password_hint"))
    submit = app.wait_for("push button", seconds, name=tr("auth.login_button"))
    return email, password, submit


def sign_in_as_demo(app, tr, seconds):
    """Types the demo account and presses sign-in; returns the monotonic
    time of the press."""
    email, password, submit = wait_for_sign_in(app, tr, seconds)
    type_into(email, DEMO_EMAIL)
    type_into(password, DEMO_PASSWORD)
    return click(submit)


def sign_in_by_keyboard(app, tr, seconds):
    """Types the demo account from the e-mail field the screen starts on,
    Tab to the password, Enter."""
    email, password, _ = wait_for_sign_in(app, tr, seconds)
    wait_until(lambda: email.focused, seconds, "the focus on the e-mail field when the screen shows")
    rawinput.typeText(DEMO_EMAIL)
    wait_until(lambda: email.text == DEMO_EMAIL, 5, "the e-mail typed")
    rawinput.pressKey("Tab")
    wait_until(lambda: password.focused, 5, "Tab to the password field")
    rawinput.typeText(DEMO_PASSWORD)
    wait_until(lambda: len(password.text) == len(DEMO_PASSWORD), 5, "the password typed")
    rawinput.pressKey("Return")
