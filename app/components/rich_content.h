#pragma once
// A free-form text from the panel (a plan's description, a notice) shown
// the way it is written: a feature list with check and cross marks, HTML,
// a small markdown subset (headings, bullets, bold and italic) or plain
// text. The rules are in rich_content_rules.h. Colours follow the theme.
#include <gtkmm.h>

#include <string>
#include <vector>

#include "app/components/html_view_module.h"
#include "app/components/rich_content_rules.h"

namespace app {

class Icon;

class RichContent : public Gtk::Box {
 public:
  explicit RichContent(const std::string& content);
  ~RichContent() override;

  RichContentKind kind() const { return kind_; }
  // The HTML view when the content is HTML and its module could be loaded,
  // else nullptr (the text then shows without its markup).
  Gtk::Widget* htmlView() const { return html_; }

 private:
  enum class Tone { Muted, Strong, Outline };
  struct TextStyle {
    double size;
    double lineHeight;  // times the size; 0: the font's own
    Tone tone;
    bool bold = false;
  };
  struct StyledLabel {
    Gtk::Label* label;
    TextStyle style;
  };
  struct FeatureMark {
    Icon* icon;
    bool supported;
  };

  void buildFeatureList(const std::vector<_FeatureItem>& items);
  void buildMarkdown(const std::string& text);
  void buildHtml(const std::string& html);
  // A wrapping, left-aligned label for `text` (Pango markup when `markup`),
  // styled now and on every theme change.
  Gtk::Label* styledLabel(const std::string& text, TextStyle style, bool markup = false);
  // A markdown line with its bold and italic runs.
  Gtk::Label* inlineLabel(const std::string& line);
  void restyle();

  RichContentKind kind_;
  std::vector<StyledLabel> labels_;
  std::vector<FeatureMark> marks_;
  Gtk::Widget* html_ = nullptr;
  HtmlViewSetBaseCss setHtmlBaseCss_ = nullptr;
};

}  // namespace app
