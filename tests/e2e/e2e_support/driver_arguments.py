"""The command line the shell wrappers give the Python drivers."""
import argparse


def driver_arguments(description, screenshots=False):
    """--app-pid, --bundle and --support-dir; for the screenshot drivers also
    --out (the folder), --theme (light or dark) and --sign-in (sign in first)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--support-dir", required=True)
    if screenshots:
        parser.add_argument("--out", required=True)
        parser.add_argument("--theme", required=True)
        parser.add_argument("--sign-in", action="store_true")
    return parser.parse_args()
