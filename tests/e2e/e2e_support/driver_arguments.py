"""The command line drive_bundle (lib/bundle_session.sh) gives every driving
script: the app's process, the bundle and the profile's support folder."""
import argparse


def bundle_arguments(description):
    """A parser with those three options; a script adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--support-dir", required=True)
    return parser


def screenshot_arguments(description):
    """The parsed command line of a screenshot script: those three options,
    the folder the pictures go to, the theme and whether to sign in first."""
    parser = bundle_arguments(description)
    parser.add_argument("--out", required=True)
    parser.add_argument("--theme", required=True)
    parser.add_argument("--sign-in", action="store_true")
    return parser.parse_args()
