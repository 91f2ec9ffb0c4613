#include "app/components/rich_content_rules.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"

namespace app {

namespace {

// GRegex works on code points and knows Unicode white space, so "\s" takes
// the full-width spaces of Chinese texts as a browser would.
class Pattern {
 public:
  explicit Pattern(const char* pattern)
      : regex_(g_regex_new(pattern, G_REGEX_OPTIMIZE, G_REGEX_MATCH_DEFAULT, nullptr)) {}
  ~Pattern() { g_regex_unref(regex_); }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool search(const std::string& text) const {
    return g_regex_match(regex_, text.c_str(), G_REGEX_MATCH_DEFAULT, nullptr);
  }
  // The groups of the first match (index 0: the whole match); empty when
  // there is none.
  std::vector<std::string> groups(const std::string& text) const {
    GMatchInfo* raw = nullptr;
    std::vector<std::string> groups;
    if (g_regex_match(regex_, text.c_str(), G_REGEX_MATCH_DEFAULT, &raw)) {
      for (int i = 0; i < g_match_info_get_match_count(raw); ++i) {
        gchar* group = g_match_info_fetch(raw, i);
        // A group that took no part in the match comes back as an empty string, so the indices
        // stay in step with the pattern.
        groups.emplace_back(group ? group : "");
        g_free(group);
      }
    }
    // GLib fills in the match info even when nothing matched, so it is freed on both paths.
    g_match_info_free(raw);
    return groups;
  }
  GRegex* get() const { return regex_; }

 private:
  GRegex* regex_;
};

// Needs a letter right after "<", so "a < b" and "<3" do not count as HTML.
const Pattern& htmlTag() {
  static const Pattern pattern("<[a-zA-Z][^>]*>");
  return pattern;
}
// Tests untrimmed lines and so allows an indent; bullet() below gets trimmed ones.
const Pattern& bulletMark() {
  static const Pattern pattern("^\\s*[-*+]\\s");
  return pattern;
}
// Accepts up to six "#" as a sign of markdown, while heading() takes three: "#### x" marks the
// text as markdown but becomes an ordinary line.
const Pattern& headingMark() {
  static const Pattern pattern("^#{1,6}\\s");
  return pattern;
}
const Pattern& heading() {
  static const Pattern pattern("^(#{1,3})\\s+(.+)");
  return pattern;
}
const Pattern& bullet() {
  static const Pattern pattern("^[-*+]\\s+(.+)");
  return pattern;
}
// The bold form must come first. The italic one alone would match "**a*" in "**a**".
const Pattern& emphasis() {
  static const Pattern pattern("\\*\\*(.+?)\\*\\*|\\*(.+?)\\*");
  return pattern;
}

// Always gives at least one line: "" yields one empty line, and "a\n" yields "a" and "".
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// `line` without the white space at its end.
std::string_view trimmedEnd(std::string_view line) {
  // `core` is a view into `line`, so the pointer difference is the length of the indent. For "  a
  // " that is 2, plus 1 for the core, which keeps "  a".
  const std::string_view core = trimmed(line);
  if (core.empty()) return {};
  return line.substr(0, static_cast<std::size_t>(core.data() - line.data()) + core.size());
}

// A "**" counts even without a partner, but a lone "*word*" does not make a text markdown.
bool looksLikeMarkdown(const std::string& text) {
  if (text.find("**") != std::string::npos) return true;
  for (const std::string& line : linesOf(text)) {
    if (bulletMark().search(line) || headingMark().search(line)) return true;
  }
  return false;
}

}  // namespace

std::vector<_FeatureItem> _featureItems(std::string_view content) {
  // With exceptions off, a text that is not JSON gives a discarded value, which is no array.
  const nlohmann::json list = nlohmann::json::parse(content, nullptr, false);
  std::vector<_FeatureItem> items;
  if (!list.is_array()) return items;  // also a text that did not decode
  for (const nlohmann::json& entry : listOfObjects(list)) {
    const nlohmann::json* feature = memberOf(entry, "feature");
    if (feature == nullptr) continue;
    const nlohmann::json* support = memberOf(entry, "support");
    // Anything but a boolean true, including a missing "support", counts as not supported.
    _FeatureItem item{std::string(trimmed(textOf(*feature))),
                      support != nullptr && support->is_boolean() && support->get<bool>()};
    if (!item.text.empty()) items.push_back(std::move(item));
  }
  return items;
}

RichContentKind richContentKind(std::string_view content) {
  const std::string text(trimmed(content));
  if (text.empty()) return RichContentKind::Empty;
  // An array without a usable item is no feature list: "[]" goes on through the other tests and
  // ends as plain.
  if (!_featureItems(text).empty()) return RichContentKind::FeatureList;
  if (htmlTag().search(text)) return RichContentKind::Html;
  if (looksLikeMarkdown(text)) return RichContentKind::Markdown;
  return RichContentKind::Plain;
}

std::vector<MarkdownBlock> markdownBlocks(std::string_view content) {
  std::vector<MarkdownBlock> blocks;
  for (const std::string& raw : linesOf(trimmed(content))) {
    const std::string line(trimmedEnd(raw));
    const std::string t(trimmed(line));
    if (t.empty()) {
      // Each blank line adds its own gap. The content is trimmed, so the first line is blank only
      // when there is no content, and then no block results.
      if (!blocks.empty()) blocks.push_back({MarkdownBlock::Kind::Gap, ""});
      continue;
    }
    // "## Title" gives the groups "## Title", "##" and "Title"; index 2 is the text.
    if (auto groups = heading().groups(t); !groups.empty()) {
      blocks.push_back({MarkdownBlock::Kind::Heading, groups[2]});
    } else if (auto groups = bullet().groups(t); !groups.empty()) {
      blocks.push_back({MarkdownBlock::Kind::Bullet, groups[1]});
    } else {
      // Keeps the line's indent, which `t` has lost.
      blocks.push_back({MarkdownBlock::Kind::Line, line});
    }
  }
  return blocks;
}

// "a **b** c*d*" gives plain "a ", bold "b", plain " c" and italic "d". The result is never empty:
// a line without emphasis, even an empty one, is a single plain span.
std::vector<InlineSpan> inlineSpans(std::string_view line) {
  const std::string text(line);
  std::vector<InlineSpan> spans;
  std::size_t plainFrom = 0;
  GMatchInfo* raw = nullptr;
  g_regex_match(emphasis().get(), text.c_str(), G_REGEX_MATCH_DEFAULT, &raw);
  // GMatchInfo refers to the searched string, so `text` has to outlive it; being declared earlier,
  // it does.
  const std::unique_ptr<GMatchInfo, decltype(&g_match_info_free)> match(raw, &g_match_info_free);
  for (; g_match_info_matches(match.get()); g_match_info_next(match.get(), nullptr)) {
    int start = 0, end = 0, boldStart = -1, boldEnd = -1;
    g_match_info_fetch_pos(match.get(), 0, &start, &end);
    g_match_info_fetch_pos(match.get(), 1, &boldStart, &boldEnd);
    if (static_cast<std::size_t>(start) > plainFrom) {
      spans.push_back({text.substr(plainFrom, start - plainFrom), InlineSpan::Style::Plain});
    }
    // Group 1 belongs to the bold form and has position -1 when the italic one matched.
    const bool bold = boldStart >= 0;
    // The inner text: the match without its two or one asterisks on each side.
    const int marks = bold ? 2 : 1;
    // For "**b**" at 2 to 7 this takes 7 - 2 - 4 = 1 byte from 4.
    spans.push_back({text.substr(start + marks, end - start - 2 * marks),
                     bold ? InlineSpan::Style::Bold : InlineSpan::Style::Italic});
    plainFrom = static_cast<std::size_t>(end);
  }
  if (plainFrom < text.size() || spans.empty()) {
    spans.push_back({text.substr(plainFrom), InlineSpan::Style::Plain});
  }
  return spans;
}

namespace {

bool endsALine(std::string_view tag) {
  static constexpr std::string_view kBlocks[] = {
      "br", "p",  "div",   "li",         "tr",  "h1", "h2",      "h3",      "h4",     "h5",    "h6",
      "ul", "ol", "table", "blockquote", "pre", "hr", "section", "article", "header", "footer"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

// The character a reference such as "&amp;" or "&#x4e2d;" stands for;
// empty when `name` (what lies between "&" and ";") is none we know.
std::string characterOf(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}};
  for (const auto& [key, value] : kNamed) {
    if (name == key) return std::string(value);
  }
  if (name.size() < 2 || name[0] != '#') return {};
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string digits(name.substr(hex ? 2 : 1));
  if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                            std::string::npos) {
    return {};
  }
  const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
  if (code == 0 || !g_unichar_validate(static_cast<gunichar>(code))) return {};
  char utf8[6];
  return std::string(
      utf8, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), utf8)));
}

// Runs of white space as one space, no space at either end, blank lines out.
std::string tidyLines(const std::string& text) {
  std::string tidy;
  for (const std::string& line : linesOf(text)) {
    std::string collapsed;
    bool space = false;
    for (const char c : line) {
      if (c == ' ' || c == '\t' || c == '\r') {
        space = !collapsed.empty();
        continue;
      }
      if (space) collapsed += ' ';
      space = false;
      collapsed += c;
    }
    if (collapsed.empty()) continue;
    if (!tidy.empty()) tidy += '\n';
    tidy += collapsed;
  }
  return tidy;
}

}  // namespace

std::string htmlPlainText(std::string_view html) {
  std::string lower(html);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  std::string text;
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (lower.compare(i, 4, "<!--") == 0) {
        const std::size_t end = lower.find("-->", i + 4);
        i = end == std::string::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i);
      if (end == std::string::npos) break;  // an unfinished tag: nothing more to show
      std::size_t nameStart = i + 1;
      if (nameStart < end && html[nameStart] == '/') ++nameStart;
      std::size_t nameEnd = nameStart;
      while (nameEnd < end && g_ascii_isalnum(html[nameEnd])) ++nameEnd;
      const std::string name = lower.substr(nameStart, nameEnd - nameStart);
      const bool opening = nameStart == i + 1;
      i = end + 1;
      if (opening && (name == "script" || name == "style")) {
        const std::size_t close = lower.find("</" + name, i);
        const std::size_t closeEnd = close == std::string::npos ? close : html.find('>', close);
        i = closeEnd == std::string::npos ? html.size() : closeEnd + 1;
        continue;
      }
      if (endsALine(name)) text += '\n';
      continue;
    }
    if (c == '&') {
      const std::size_t semicolon = html.find(';', i);
      if (semicolon != std::string::npos && semicolon - i <= 10) {
        const std::string character = characterOf(html.substr(i + 1, semicolon - i - 1));
        if (!character.empty()) {
          text += character;
          i = semicolon + 1;
          continue;
        }
      }
    }
    text += c == '\n' ? ' ' : c;
    ++i;
  }
  return tidyLines(text);
}

}  // namespace app
