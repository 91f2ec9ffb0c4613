#include "app/components/rich_content.h"

#include <cstdio>

#include "app/components/kit/icon.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/platform/valid_utf8.h"

namespace app {

namespace {

constexpr double kTextSize = 12;
constexpr double kLineHeight = 1.5;
constexpr double kFeatureLineHeight = 1.4;
constexpr double kHeadingSize = 13;

// Adding 0.5 makes the cast round instead of truncate: 0.88 gives 57670.8 and so 57671.
guint16 channel(double value) {
  return static_cast<guint16>(value * 65535 + 0.5);
}

// The buffer fits exactly: "#", six digits and the terminator, provided each channel is within 0
// to 1. A channel of 0.5 becomes 128, written "80". Alpha is dropped.
std::string hex(const Color& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(c.r * 255 + 0.5),
                static_cast<unsigned>(c.g * 255 + 0.5), static_cast<unsigned>(c.b * 255 + 0.5));
  return text;
}

// A literal "&" or "<" in the text would otherwise be read as Pango markup.
std::string escaped(const std::string& text) {
  return Glib::Markup::escape_text(text);
}

// Bold upright at 700, italic at the normal weight, the rest as it is.
std::string markupOf(const std::vector<InlineSpan>& spans) {
  std::string markup;
  for (const InlineSpan& span : spans) {
    switch (span.style) {
      case InlineSpan::Style::Plain:
        markup += escaped(span.text);
        break;
      case InlineSpan::Style::Bold:
        markup += "<span weight=\"700\" style=\"normal\">" + escaped(span.text) + "</span>";
        break;
      case InlineSpan::Style::Italic:
        markup += "<span weight=\"400\" style=\"italic\">" + escaped(span.text) + "</span>";
        break;
    }
  }
  return markup;
}

// The HTML's base text style: 12 on 1.5 in the muted colour, links in the
// primary one, and no page margin (the card has its own).
std::string htmlBaseCss(const ColorScheme& scheme) {
  return "body { margin: 0; font-size: 12px; line-height: 1.5; color: " +
         hex(scheme.onSurfaceVariant) +
         "; }\n"
         "body > :first-child { margin-top: 0; }\n"
         "body > :last-child { margin-bottom: 0; }\n"
         "a { color: " +
         hex(scheme.primary) + "; }\n";
}

}  // namespace

RichContent::RichContent(const std::string& content) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const std::string text(trimmed(validUtf8(content)));
  kind_ = richContentKind(text);
  switch (kind_) {
    case RichContentKind::Empty:
      break;
    case RichContentKind::FeatureList:
      buildFeatureList(_featureItems(text));
      break;
    case RichContentKind::Html:
      buildHtml(text);
      break;
    case RichContentKind::Markdown:
      buildMarkdown(text);
      break;
    case RichContentKind::Plain:
      pack_start(*styledLabel(text, {kTextSize, kLineHeight, Tone::Muted}), Gtk::PACK_SHRINK);
      break;
  }
  restyle();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &RichContent::restyle));
  show_all_children();
}

RichContent::~RichContent() = default;

// Each mark is stored with its `supported` flag, because restyle() picks the icon's colour from
// it. An item without support also gets the fainter outline tone for its text.
void RichContent::buildFeatureList(const std::vector<_FeatureItem>& items) {
  for (const _FeatureItem& item : items) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->set_margin_bottom(5);
    auto* icon = Gtk::make_managed<Icon>(item.supported ? "check_circle" : "cancel", 14);
    icon->set_valign(Gtk::ALIGN_START);
    // Centred on the first line of the text beside it (12 on 1.4).
    icon->set_margin_top(1);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    marks_.push_back({icon, item.supported});
    // The text takes the rest of the row.
    row->pack_start(*styledLabel(item.text, {kTextSize, kFeatureLineHeight,
                                             item.supported ? Tone::Strong : Tone::Outline}),
                    Gtk::PACK_EXPAND_WIDGET);
    pack_start(*row, Gtk::PACK_SHRINK);
  }
}

void RichContent::buildMarkdown(const std::string& text) {
  for (const MarkdownBlock& block : markdownBlocks(text)) {
    switch (block.kind) {
      case MarkdownBlock::Kind::Gap: {
        auto* gap = Gtk::make_managed<Gtk::Box>();
        gap->set_size_request(-1, 4);
        pack_start(*gap, Gtk::PACK_SHRINK);
        break;
      }
      case MarkdownBlock::Kind::Heading: {
        // A line height of 0 makes restyle() leave the font's own. Blocks carry no heading level
        // here, so "#" and "###" look the same.
        Gtk::Label* heading = styledLabel(block.text, {kHeadingSize, 0, Tone::Strong, true});
        heading->set_margin_bottom(2);
        pack_start(*heading, Gtk::PACK_SHRINK);
        break;
      }
      case MarkdownBlock::Kind::Bullet: {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
        row->set_margin_bottom(3);
        // The dot is a label of its own, so wrapped lines of the text align with the text and not
        // with the dot.
        row->pack_start(*styledLabel("• ", {kTextSize, kLineHeight, Tone::Muted}), Gtk::PACK_SHRINK);
        row->pack_start(*inlineLabel(block.text), Gtk::PACK_EXPAND_WIDGET);
        pack_start(*row, Gtk::PACK_SHRINK);
        break;
      }
      case MarkdownBlock::Kind::Line: {
        Gtk::Label* line = inlineLabel(block.text);
        line->set_margin_bottom(2);
        pack_start(*line, Gtk::PACK_SHRINK);
        break;
      }
    }
  }
}

void RichContent::buildHtml(const std::string& html) {
  const std::optional<HtmlViewEntries> module = HtmlViewModule::entries();
  if (!module) {
    pack_start(*styledLabel(htmlPlainText(html), {kTextSize, kLineHeight, Tone::Muted}),
               Gtk::PACK_SHRINK);
    return;
  }
  GtkWidget* view =
      module->newView(html.c_str(), htmlBaseCss(Theme::instance().scheme()).c_str(),
                      Localization::instance().locale().tag().c_str(), &openPanelLink);
  html_ = Glib::wrap(view);
  setHtmlBaseCss_ = module->setBaseCss;
  pack_start(*html_, Gtk::PACK_SHRINK);
}

// A line without emphasis is set as ordinary text, which needs no escaping; any other goes through
// markupOf(), which escapes every run.
Gtk::Label* RichContent::inlineLabel(const std::string& line) {
  const std::vector<InlineSpan> spans = inlineSpans(line);
  const TextStyle style{kTextSize, kLineHeight, Tone::Muted};
  if (spans.size() == 1 && spans.front().style == InlineSpan::Style::Plain) {
    return styledLabel(line, style);
  }
  return styledLabel(markupOf(spans), style, true);
}

// Only creates and registers the label; its size and colour come from the restyle() at the end of
// the constructor. With `markup` set, the caller must already have escaped the text. labels_ keeps
// a plain pointer, so the label has to stay in the box as long as this object uses it.
Gtk::Label* RichContent::styledLabel(const std::string& text, TextStyle style, bool markup) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  if (markup) {
    label->set_markup(text);
  } else {
    label->set_text(text);
  }
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  label->set_yalign(0);
  label->set_valign(Gtk::ALIGN_START);
  labels_.push_back({label, style});
  return label;
}

void RichContent::restyle() {
  const ColorScheme& scheme = Theme::instance().scheme();
  for (const auto& [label, style] : labels_) {
    const Color& color = style.tone == Tone::Strong  ? scheme.onSurface
                         : style.tone == Tone::Muted ? scheme.onSurfaceVariant
                                                     : scheme.outline;
    Pango::AttrList attributes;
    auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(style.size * PANGO_SCALE));
    attributes.insert(size);
    auto foreground = Pango::Attribute::create_attr_foreground(channel(color.r), channel(color.g),
                                                               channel(color.b));
    attributes.insert(foreground);
    if (style.lineHeight > 0) {
      // A multiple of the font size, as CSS means it; Pango's relative
      // height would multiply the font's own (taller) line.
      const int height = static_cast<int>(style.size * style.lineHeight * PANGO_SCALE);
      Pango::Attribute lineHeight(pango_attr_line_height_new_absolute(height), false);
      attributes.insert(lineHeight);
    }
    if (style.bold) {
      auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
      attributes.insert(weight);
    }
    label->set_attributes(attributes);
  }
  for (const auto& [icon, supported] : marks_) {
    icon->setColor(supported ? kStatusGood : scheme.outline);
  }
  if (html_ != nullptr) setHtmlBaseCss_(html_->gobj(), htmlBaseCss(scheme).c_str());
}

}  // namespace app
