"""Polling with a deadline: the app works asynchronously, so every check
waits for its condition instead of sleeping a fixed time."""
import time


class Timeout(AssertionError):
    pass


def wait_until(condition, seconds, what, interval=0.1):
    """Returns condition()'s first true value; fails naming `what` and the
    last value seen when the deadline passes."""
    deadline = time.monotonic() + seconds
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise Timeout(f"timed out after {seconds} s waiting for {what} (last: {last!r})")
        time.sleep(interval)
