"""The home tab's node card as AT-SPI shows it: a button named
"<upper line> <main line>". The upper line is the node-line caption, or the
selected group's tag while the main line names the group's current member."""
import re

# What the signal bars describe once a latency is measured.
LATENCY = re.compile(r"[1-9][0-9]* ms")

# The demo panel's seeded nodes.
DEMO_NODES = ("🇭🇰 香港 01", "🇭🇰 香港 02", "🇯🇵 日本 02", "🇺🇸 美国 03", "🇸🇬 新加坡 01",
              "🇹🇼 台湾 01", "🇰🇷 韩国 01", "🇬🇧 英国 01", "🇩🇪 德国 01")
# The groups the core configuration puts into the selector.
GROUP_TAGS = ("自动选择（推荐）", "香港优选", "台湾优选", "日本优选", "美国优选", "新加坡优选")


class NodeCard:
    def __init__(self, app, tr):
        self._app = app
        self._captions = (tr("home.node_line"),) + GROUP_TAGS

    def _caption_of(self, name):
        return next((c for c in self._captions if name.startswith(c + " ")), None)

    def find(self):
        """The card's accessible, or None while it is not showing."""
        return self._app.one("push button", name_test=self._caption_of)

    def _main_line(self, card):
        caption = self._caption_of(card.name)
        return card.name[len(caption) + 1:] if caption else None

    def shown_node(self):
        """The demo node the card names, or None while it shows a status
        text (preparing, starting, fetching) or a group without its member."""
        card = self.find()
        if card is None:
            return None
        line = self._main_line(card)
        return line if line in DEMO_NODES else None

    def shown_latency(self):
        """The latency the card's signal bars show ("123 ms"), or None while
        they are not showing or show none. The bars are a level bar whose
        description is that latency."""
        card = self.find()
        if card is None:
            return None
        bars = card.findChildren(lambda n: n.roleName == "level bar", showingOnly=True)
        if len(bars) != 1:
            return None
        return bars[0].description if LATENCY.fullmatch(bars[0].description) else None
