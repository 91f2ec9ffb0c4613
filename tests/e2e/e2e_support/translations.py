"""The texts the bundle shows, read from its own translation files so the
scripts find widgets by what a user sees."""
import json
import os


class Translations:
    def __init__(self, bundle_dir, locale="zh-CN"):
        path = os.path.join(bundle_dir, "data", "assets", "translations", f"{locale}.json")
        with open(path, encoding="utf-8") as f:
            self._texts = json.load(f)

    def tr(self, key):
        node = self._texts
        for part in key.split("."):
            if not isinstance(node, dict) or part not in node:
                raise KeyError(f"no translation for {key}")
            node = node[part]
        if not isinstance(node, str):
            raise KeyError(f"{key} is not a text")
        return node
