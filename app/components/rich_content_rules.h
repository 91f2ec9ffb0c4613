#pragma once
// How a free-form text from the panel (a plan's description, a notice) is
// read: as a feature list, HTML, a small markdown subset or plain text, and
// how its markdown lines and inline emphasis break down. RichContent shows
// the result.
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class RichContentKind { Empty, FeatureList, Html, Markdown, Plain };

// One entry of a feature list: [{"feature": "…", "support": true}, …].
struct _FeatureItem {
  std::string text;
  bool supported = false;
  bool operator==(const _FeatureItem&) const = default;
};

struct InlineSpan {
  enum class Style { Plain, Bold, Italic };
  std::string text;
  Style style = Style::Plain;
  bool operator==(const InlineSpan&) const = default;
};

struct MarkdownBlock {
  enum class Kind {
    Gap,      // an empty line (4 units of space)
    Heading,  // "#" to "###" and a space: the rest of the line, bold
    Bullet,   // "-", "*" or "+" and a space: the rest of the line after a "•"
    Line,     // anything else, leading space kept
  };
  Kind kind = Kind::Line;
  std::string text;
  bool operator==(const MarkdownBlock&) const = default;
};

// The rule that applies to `content` (trimmed here first).
RichContentKind richContentKind(std::string_view content);

// The items of a JSON list of feature objects, those with empty text left
// out; empty when `content` is no such list.
std::vector<_FeatureItem> _featureItems(std::string_view content);

// `content`'s lines as the markdown subset shows them, top to bottom.
std::vector<MarkdownBlock> markdownBlocks(std::string_view content);

// What an HTML text says, without its markup: tags dropped (a line break
// where a block, a list item or <br> ends), scripts and styles left out,
// character references decoded, white space collapsed, one line per block.
// The HTML view shows the real thing; this is its stand-in.
std::string htmlPlainText(std::string_view html);

// "**bold**" and "*italic*" runs of one line, and the plain text between
// them; one plain span when the line has neither.
std::vector<InlineSpan> inlineSpans(std::string_view line);

}  // namespace app
