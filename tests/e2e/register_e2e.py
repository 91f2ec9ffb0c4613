#!/usr/bin/python3
"""Registers a new account on the demo panel through the bundle's window as a
user would: the sign-in screen's registration link, the e-mail, the code the
panel mails (read from the panel's output), the passwords, the register
button, and the dashboard that follows the automatic sign-in; then a new
support ticket from the settings tab, whose conversation shows the staff's
answer when it comes.

Run by register_e2e.sh, which starts the panel (with e-mail codes) and the
app."""
import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support.accessible_app import AccessibleApp, click, type_into  # noqa: E402
from e2e_support.translations import Translations  # noqa: E402
from e2e_support.waiting import wait_until  # noqa: E402

START_SECONDS = 60
STEP_SECONDS = 45
# How the demo panel's support staff begin every answer.
STAFF_ANSWER_START = "我们已收到您的反馈"


def mailed_code(panel_log, address):
    """The newest code the panel mailed to `address`, or None."""
    with open(panel_log, encoding="utf-8") as log:
        codes = re.findall(r"\[mail to " + re.escape(address) + r"\] \D*(\d{6})", log.read())
    return codes[-1] if codes else None


def main(args):
    tr = Translations(args.bundle).tr
    app = AccessibleApp(args.app_pid, START_SECONDS)
    address = f"new.user.{int(time.time())}@example.com"

    click(app.wait_for("push button", START_SECONDS, name=tr("auth.no_account_question")))
    email = app.wait_for("text", STEP_SECONDS, name=tr("auth.email_hint"))
    type_into(email, address)
    click(app.wait_for("push button", STEP_SECONDS, name=tr("auth.send_code")))
    code = wait_until(lambda: mailed_code(args.panel_log, address), STEP_SECONDS,
                      "the panel to mail a code")
    # The button counts down once the code is on its way.
    app.wait_for("push button", STEP_SECONDS, name_test=lambda n: re.fullmatch(r"\d+s", n or ""))
    print(f"code: mailed to {address}, the send button counts down")

    type_into(app.wait_for("text", STEP_SECONDS, name=tr("auth.code_hint")), code)
    type_into(app.wait_for("password text", STEP_SECONDS, name=tr("auth.new_password_hint")),
              "e2e-secret-1")
    type_into(app.wait_for("password text", STEP_SECONDS, name=tr("auth.confirm_password_hint")),
              "e2e-secret-1")
    click(app.wait_for("push button", STEP_SECONDS, name=tr("auth.register_button")))

    for key in ("tab.home", "tab.purchase", "tab.settings"):
        app.wait_for("page tab", STEP_SECONDS, name=tr(key))
    print("dashboard: the new account is signed in")

    open_ticket_and_see_the_reply(app, tr)


def open_ticket_and_see_the_reply(app, tr):
    """From the settings tab: a new ticket, then its conversation until the
    demo's support staff answer (the panel replies after ten seconds, the page
    looks every five)."""
    click(app.wait_for("page tab", STEP_SECONDS, name=tr("tab.settings")))
    click(app.wait_for("push button", STEP_SECONDS, name=tr("settings.my_tickets")))
    click(app.wait_for("push button", STEP_SECONDS, name=tr("ticket.create")))
    subject = f"e2e {int(time.time())}"
    type_into(app.wait_for("text", STEP_SECONDS, name=tr("ticket.subject")), subject)
    type_into(app.wait_for("text", STEP_SECONDS, name=tr("ticket.content")), "no node answers")

    def sheet_button():
        # The page's "+" and the sheet's button share the name; the sheet's is below.
        found = app.showing("push button", name=tr("ticket.create"))
        return max(found, key=lambda n: n.position[1]) if len(found) == 2 else None

    click(wait_until(sheet_button, STEP_SECONDS, "the create sheet's button"))
    card = app.wait_for("push button", STEP_SECONDS,
                        name_test=lambda n: (n or "").startswith(subject + " "))
    print(f"ticket: {card.name!r} in the list")
    click(card)
    app.wait_for("text", STEP_SECONDS, name=tr("ticket.reply"))
    reply = app.wait_for("label", STEP_SECONDS,
                         name_test=lambda n: STAFF_ANSWER_START in (n or ""))
    print(f"ticket: the staff's reply appeared: {reply.name!r}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--panel-log", required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(parse_arguments())
    print("register_e2e.py: every step passed")
