"""The core's control API, asked directly, to see what the app made the core
do. The app starts the core with a fresh API secret each time and keeps the
plain configuration (which names the API's address and secret) for a few
seconds only; `ClashApiWatch` reads it in that window, from the moment the
script starts, in a thread of its own."""
import json
import os
import threading
import time
import urllib.parse
import urllib.request


# Straight to the loopback API, whatever proxy the environment names.
_DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class ClashApiWatch:
    def __init__(self, support_dir):
        self._path = os.path.join(support_dir, "config.json.tmp")
        self._lock = threading.Lock()
        self._access = None  # (address, secret) of the latest start
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stop.is_set():
            try:
                with open(self._path, encoding="utf-8") as f:
                    api = json.load(f)["experimental"]["clash_api"]
                with self._lock:
                    self._access = (api["external_controller"], api.get("secret", ""))
            except (OSError, ValueError, KeyError):
                pass  # not written yet, being written, or removed again
            time.sleep(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join()

    def ready(self):
        with self._lock:
            return self._access is not None

    def get(self, path):
        """The JSON answer of GET `path`, or None when the core does not answer."""
        with self._lock:
            access = self._access
        if access is None:
            return None
        address, secret = access
        request = urllib.request.Request(f"http://{address}{path}")
        if secret:
            request.add_header("Authorization", f"Bearer {secret}")
        try:
            with _DIRECT.open(request, timeout=3) as answer:
                return json.load(answer)
        except (OSError, ValueError):
            return None

    def selector_now(self, group="节点选择"):
        """The member the core's selector group routes through now, or None."""
        answer = self.get("/proxies/" + urllib.parse.quote(group, safe=""))
        return answer.get("now") if isinstance(answer, dict) else None
