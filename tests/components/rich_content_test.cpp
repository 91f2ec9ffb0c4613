// Panel texts: which of the four renderings a text gets, how markdown lines
// and inline emphasis break down, what the widget shows for each, and the
// HTML view's layout, wrapping and links, and its module: loaded only when
// an HTML text shows, the text without markup when it is missing.
#include "app/components/rich_content.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/components/html_view_module.h"
#include "app/components/kit/icon.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/services/native_plugins.h"
#include "app/services/theme_prefs.h"
#include "embedding/plugin_registry.h"
#include "embedding/plugins.h"
#include "tests/components/kit/kit_harness.h"
#include "tests/support/widget_tree.h"

namespace app {
namespace {

using Kind = RichContentKind;
using Style = InlineSpan::Style;
using Block = MarkdownBlock::Kind;

// --- Choosing the rendering ----------------------------------------------------

struct KindCase {
  std::string name;
  std::string content;
  Kind kind;
};

class RichContentKindTest : public ::testing::TestWithParam<KindCase> {};

// The rules are tried in order: empty, feature list, HTML, markdown, plain. A text that fits
// several gets the earliest, so "**bold** and <br>" is HTML. Broken JSON is not an error here: it
// goes on to the later rules and is judged by the markup it contains.
TEST_P(RichContentKindTest, PicksTheFirstRuleThatFits) {
  EXPECT_EQ(richContentKind(GetParam().content), GetParam().kind) << GetParam().content;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichContentKindTest,
    ::testing::Values(
        KindCase{"empty", "", Kind::Empty},
        KindCase{"onlyWhiteSpace", " \n\u3000\t", Kind::Empty},
        KindCase{"featureList", R"([{"feature": "A", "support": true}])", Kind::FeatureList},
        KindCase{"featureListPadded", "  \n[{\"feature\": \"A\"}]\n", Kind::FeatureList},
        KindCase{"listWithoutFeatures", R"([{"name": "A"}, 3])", Kind::Plain},
        KindCase{"featuresAllEmpty", R"([{"feature": "  "}, {"feature": null}])", Kind::Plain},
        KindCase{"objectIsNoList", R"({"feature": "A"})", Kind::Plain},
        KindCase{"undecodableJsonFallsThroughToMarkdown", "[{\"feature\": \"**A**\"", Kind::Markdown},
        KindCase{"undecodableJsonFallsThroughToHtml", "[{\"feature\": \"<b>A</b>\"", Kind::Html},
        KindCase{"htmlTag", "<p>hello</p>", Kind::Html},
        KindCase{"htmlWinsOverMarkdown", "**bold** and <br>", Kind::Html},
        KindCase{"comparisonIsNoTag", "a < b and c > d", Kind::Plain},
        KindCase{"bold", "a **word** here", Kind::Markdown},
        KindCase{"indentedBullet", "intro\n   - item", Kind::Markdown},
        KindCase{"plusBullet", "+ item", Kind::Markdown},
        KindCase{"bulletAfterFullWidthSpace", "-\u3000项目", Kind::Markdown},
        KindCase{"fourHashes", "#### title", Kind::Markdown},
        KindCase{"sevenHashes", "####### title", Kind::Plain},
        KindCase{"hashtag", "#tag", Kind::Plain},
        KindCase{"singleAsterisks", "5 * 3 = 15, *note", Kind::Plain},
        KindCase{"chinese", "一次性流量，永不过期，用完为止。", Kind::Plain}),
    [](const auto& info) { return info.param.name; });

// Support has to be the JSON value true; the number 1 and the string "true" both count as
// unsupported. A feature is turned into text and trimmed, so 5 becomes "5" and "  C  " becomes
// "C". Null or missing features and entries that are not objects are dropped, and text that does
// not decode gives an empty list.
TEST(FeatureItemsTest, KeepsObjectsWithAFeatureAndSupportOnlyWhenTrue) {
  const std::string content = R"([
    {"feature": "A", "support": true},
    {"feature": "B", "support": 1},
    {"feature": "  C  ", "support": "true"},
    {"feature": 5},
    {"feature": null, "support": true},
    {"support": true},
    "D"
  ])";
  const std::vector<_FeatureItem> expected = {{"A", true}, {"B", false}, {"C", false}, {"5", false}};
  EXPECT_EQ(_featureItems(content), expected);
  EXPECT_TRUE(_featureItems("[{\"feature\": ").empty());
}

// --- Markdown ------------------------------------------------------------------

TEST(MarkdownBlocksTest, HeadingsBulletsGapsAndLinesInOrder) {
  // Three line breaks after the traffic line enclose two empty lines, and each becomes its own
  // gap. Trailing spaces go in bullets and in ordinary lines, but an ordinary line keeps its
  // indent, so "   indented  " becomes "   indented". Four hashes, or a hash with nothing after
  // it, stay in the text as an ordinary line.
  const std::string content =
      "## 旗舰套餐\n**1000 GB** 每月流量\n\n\n- IPLC 专线\n* 十台设备   \n#### four\n   indented  \n#";
  const std::vector<MarkdownBlock> expected = {
      {Block::Heading, "旗舰套餐"}, {Block::Line, "**1000 GB** 每月流量"},
      {Block::Gap, ""},            {Block::Gap, ""},
      {Block::Bullet, "IPLC 专线"}, {Block::Bullet, "十台设备"},
      {Block::Line, "#### four"},  {Block::Line, "   indented"},
      {Block::Line, "#"}};
  EXPECT_EQ(markdownBlocks(content), expected);
}

// The space after the marker may be the full-width one, U+3000, as Chinese texts often have it.
// Without a space the marker is part of the text and is kept.
TEST(MarkdownBlocksTest, HeadingNeedsSpaceAndTextAfterOneToThreeHashes) {
  EXPECT_EQ(markdownBlocks("### Title")[0], (MarkdownBlock{Block::Heading, "Title"}));
  EXPECT_EQ(markdownBlocks("#\u3000标题")[0], (MarkdownBlock{Block::Heading, "标题"}));
  EXPECT_EQ(markdownBlocks("##Title")[0], (MarkdownBlock{Block::Line, "##Title"}));
  EXPECT_EQ(markdownBlocks("-item")[0], (MarkdownBlock{Block::Line, "-item"}));
}

struct InlineCase {
  std::string name;
  std::string line;
  std::vector<InlineSpan> spans;
};

class InlineSpansTest : public ::testing::TestWithParam<InlineCase> {};

// Markers vanish from the spans when they form a pair around text. Otherwise they stay as typed:
// "a *b" comes back as one plain span. An empty line gives one empty plain span, so the result has
// an element there too.
TEST_P(InlineSpansTest, SplitsBoldItalicAndPlainRuns) {
  EXPECT_EQ(inlineSpans(GetParam().line), GetParam().spans);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InlineSpansTest,
    ::testing::Values(
        InlineCase{"boldWord", "a **b** c", {{"a ", Style::Plain}, {"b", Style::Bold}, {" c", Style::Plain}}},
        InlineCase{"italicThenBold",
                   "*i* and **b**",
                   {{"i", Style::Italic}, {" and ", Style::Plain}, {"b", Style::Bold}}},
        InlineCase{"unclosedAsterisk", "a *b", {{"a *b", Style::Plain}}},
        InlineCase{"doubleAsterisksAlone", "a ** b", {{"a ** b", Style::Plain}}},
        InlineCase{"chinese", "每月**流量**不限", {{"每月", Style::Plain}, {"流量", Style::Bold}, {"不限", Style::Plain}}},
        InlineCase{"empty", "", {{"", Style::Plain}}}),
    [](const auto& info) { return info.param.name; });

struct PlainTextCase {
  std::string name;
  std::string html;
  std::string text;
};

class HtmlPlainTextTest : public ::testing::TestWithParam<PlainTextCase> {};

TEST_P(HtmlPlainTextTest, KeepsTheWordsOneLinePerBlock) {
  EXPECT_EQ(htmlPlainText(GetParam().html), GetParam().text) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlPlainTextTest,
    ::testing::Values(
        PlainTextCase{"inlineTagsJoin", "<p>Hello <b>world</b></p>", "Hello world"},
        PlainTextCase{"blocksAndBreaks",
                      "<h2>Plan</h2><ul><li>100 GB</li><li>3 devices</li></ul>a<br>b",
                      "Plan\n100 GB\n3 devices\na\nb"},
        PlainTextCase{"sourceLineBreaksAreSpaces", "<p>one\n   two</p>\n\n<p>three</p>",
                      "one two\nthree"},
        PlainTextCase{"scriptStyleAndCommentsLeftOut",
                      "<STYLE>p { color: red }</STYLE><p>a</p>"
                      "<script>if (1 < 2) x();</script><!-- <p>no</p> -->b",
                      "a\nb"},
        PlainTextCase{"references",
                      "&lt;tag&gt; &amp; &quot;q&quot; &#39;s&#39; &#x6D41;&#37327; a&nbsp;b",
                      "<tag> & \"q\" 's' \u6d41\u91cf a\u00a0b"},
        PlainTextCase{"unknownOrBrokenReferencesStay", "AT&T &bogus; &#xZZ; &#0;",
                      "AT&T &bogus; &#xZZ; &#0;"},
        PlainTextCase{"attributesAreNoText",
                      "<a href=\"https://x.test/?a=1&b=2\" title=\"t\">link</a>", "link"},
        PlainTextCase{"unfinishedTagEndsTheText", "<p>kept</p><p class=\"", "kept"},
        PlainTextCase{"chineseNotice", "<p>今晚<strong>维护</strong></p><p>谢谢</p>",
                      "今晚维护\n谢谢"}),
    [](const auto& info) { return info.param.name; });

// --- The widget ------------------------------------------------------------------

// Records the addresses the app asks the desktop to open.
class RecordingLauncher : public embedding::UrlLauncher {
 public:
  // Reports success without opening anything, so the app carries on as if the desktop had accepted
  // the address.
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class RichContentTest : public kit_test::KitTest {
 protected:
  // `content` inside a 300-wide column, on screen.
  RichContent& showContent(const std::string& content) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* rich = Gtk::make_managed<RichContent>(content);
    // The width request alone would let the column stretch the widget to the page's width.
    // Together with the start alignment it holds the widget at 300, which the layout and click
    // positions of the HTML tests rely on.
    rich->set_size_request(300, -1);
    rich->set_halign(Gtk::ALIGN_START);
    box->pack_start(*rich, Gtk::PACK_SHRINK);
    show(*box);
    return *rich;
  }
  // Labels come back in the order the tree search finds them, and the tests index into that order
  // to tell a heading from the bullets below it.
  static std::vector<Gtk::Label*> labels(Gtk::Widget& root) {
    std::vector<Gtk::Label*> found;
    for (Gtk::Widget* w : testing_support::findWidgets(root, [](Gtk::Widget& w) {
           return dynamic_cast<Gtk::Label*>(&w) != nullptr;
         })) {
      found.push_back(static_cast<Gtk::Label*>(w));
    }
    return found;
  }
  static std::vector<Icon*> icons(Gtk::Widget& root) {
    std::vector<Icon*> found;
    for (Gtk::Widget* w : testing_support::findWidgets(
             root, [](Gtk::Widget& w) { return dynamic_cast<Icon*>(&w) != nullptr; })) {
      found.push_back(static_cast<Icon*>(w));
    }
    return found;
  }
  // The font weight the label lays out the byte at `index` with.
  static int weightAt(Gtk::Label& label, int index) {
    // The label keeps its own reference to the layout, so this raw pointer stays usable after the
    // temporary smart pointer from get_layout() is gone.
    PangoLayout* layout = label.get_layout()->gobj();
    PangoAttrIterator* it = pango_attr_list_get_iterator(pango_layout_get_attributes(layout));
    int weight = PANGO_WEIGHT_NORMAL;
    do {
      int start = 0, end = 0;
      pango_attr_iterator_range(it, &start, &end);
      // Pango splits the text into ranges that do not overlap, with the end left out, so one range
      // at most holds the index. Indexes count UTF-8 bytes, not characters. A range without a
      // weight attribute leaves the normal weight in place.
      if (index >= start && index < end) {
        if (PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT)) {
          weight = reinterpret_cast<PangoAttrInt*>(a)->value;
        }
      }
    } while (pango_attr_iterator_next(it));
    // The iterator is the caller's to free; the attributes read through it still belong to the
    // list.
    pango_attr_iterator_destroy(it);
    return weight;
  }
  // The same walk as weightAt(), for the style attribute: text that no style attribute covers
  // counts as upright.
  static bool italicAt(Gtk::Label& label, int index) {
    PangoLayout* layout = label.get_layout()->gobj();
    PangoAttrIterator* it = pango_attr_list_get_iterator(pango_layout_get_attributes(layout));
    bool italic = false;
    do {
      int start = 0, end = 0;
      pango_attr_iterator_range(it, &start, &end);
      if (index >= start && index < end) {
        if (PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_STYLE)) {
          italic = reinterpret_cast<PangoAttrInt*>(a)->value == PANGO_STYLE_ITALIC;
        }
      }
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    return italic;
  }
};

TEST_F(RichContentTest, FeatureListShowsACheckOrACrossBeforeEachFeature) {
  RichContent& rich = showContent(
      R"([{"feature": "A", "support": true}, {"feature": "B", "support": 1}])");
  ASSERT_EQ(rich.kind(), Kind::FeatureList);
  const auto texts = labels(rich);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->get_text(), "A");
  EXPECT_EQ(texts[1]->get_text(), "B");
  const auto marks = icons(rich);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->name(), "check_circle");
  // B carries a support of 1, which is not true, so it gets the cross.
  EXPECT_EQ(marks[1]->name(), "cancel");
  // Supported in the good colour, unsupported in the scheme's outline grey.
  const Color good = pixel(render(*marks[0]), 7, 3);
  const Color grey = pixel(render(*marks[1]), 7, 3);
  // The check must come close to the good colour, and the cross must miss it by a clearly wider
  // margin, so a slight shift in rendering cannot make the two look alike.
  EXPECT_TRUE(sameColor(good, kStatusGood, 0.08));
  EXPECT_FALSE(sameColor(grey, kStatusGood, 0.2));
}

TEST_F(RichContentTest, MarkdownBoldWordIsBoldAndTheRestPlain) {
  RichContent& rich = showContent("**1000 GB** 每月流量，*不限速*");
  ASSERT_EQ(rich.kind(), Kind::Markdown);
  const auto texts = labels(rich);
  ASSERT_EQ(texts.size(), 1u);
  Gtk::Label& line = *texts[0];
  EXPECT_EQ(line.get_text(), "1000 GB 每月流量，不限速");
  EXPECT_EQ(weightAt(line, 0), 700);
  EXPECT_EQ(weightAt(line, static_cast<int>(std::string("1000 GB ").size())), PANGO_WEIGHT_NORMAL);
  // The offset is into the displayed text, where the asterisks are gone. "1000 GB " takes 8 bytes
  // and the five Chinese characters take 3 each, so the italic run starts at byte 23, although it
  // is only the 14th character.
  const int italicFrom = static_cast<int>(std::string("1000 GB 每月流量，").size());
  EXPECT_TRUE(italicAt(line, italicFrom));
  // Italic text must keep the normal weight of 400, so the bold run at the start has not leaked
  // into it.
  EXPECT_EQ(weightAt(line, italicFrom), 400);
  EXPECT_FALSE(italicAt(line, 0));
}

TEST_F(RichContentTest, LineWithAnUnclosedAsteriskIsPlainText) {
  // The bold first line makes the whole text markdown, so the second line does pass through the
  // inline parser and must still end up as a label without markup.
  RichContent& rich = showContent("**Note**\nprice *5");
  const auto texts = labels(rich);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->get_text(), "price *5");
  EXPECT_FALSE(texts[1]->get_use_markup());
}

TEST_F(RichContentTest, FourHashesCountAsMarkdownButShowTheLineWithItsHashes) {
  // richContentKind() accepts four hashes as markdown while markdownBlocks() makes headings of
  // three at most, so the line arrives as ordinary text. The ampersand is there because it would
  // be invalid if handed to Pango as markup without escaping.
  RichContent& rich = showContent("#### Four & more");
  ASSERT_EQ(rich.kind(), Kind::Markdown);
  const auto texts = labels(rich);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->get_text(), "#### Four & more");
}

TEST_F(RichContentTest, HeadingAndBulletRows) {
  RichContent& rich = showContent("## Title\n- first\n- second");
  const auto texts = labels(rich);
  // One label for the heading and two for each bullet, the dot and its text: index 0 is the title,
  // 1 and 2 the first bullet, 3 and 4 the second.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0]->get_text(), "Title");
  EXPECT_EQ(weightAt(*texts[0], 0), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(texts[1]->get_text(), "• ");
  EXPECT_EQ(texts[2]->get_text(), "first");
  EXPECT_EQ(texts[4]->get_text(), "second");
  // The bullet text sits to the right of its dot, on the same row.
  int x = 0, y = 0;
  // Gives the origin of the bullet text as seen from the dot's label. If the two could not be
  // related the call would fail, and the zeros in x and y would mean nothing.
  ASSERT_TRUE(texts[2]->translate_coordinates(*texts[1], 0, 0, x, y));
  EXPECT_GT(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(RichContentTest, PlainTextAndEmptyContent) {
  RichContent& plain = showContent("  一次性流量，永不过期。 ");
  EXPECT_EQ(plain.kind(), Kind::Plain);
  ASSERT_EQ(labels(plain).size(), 1u);
  EXPECT_EQ(labels(plain)[0]->get_text(), "一次性流量，永不过期。");

  // This one is never put on screen: the kind and the missing children can be checked as soon as
  // it is constructed.
  RichContent empty("   ");
  EXPECT_EQ(empty.kind(), Kind::Empty);
  EXPECT_TRUE(empty.get_children().empty());
}

TEST_F(RichContentTest, HtmlContentGoesToTheHtmlViewEvenWithAsterisks) {
  RichContent& rich = showContent("<p>**not markdown**</p>");
  EXPECT_EQ(rich.kind(), Kind::Html);
  ASSERT_NE(rich.htmlView(), nullptr);
  // The HTML view draws its text itself, so a label found here would mean the content had been
  // rendered a second way.
  EXPECT_TRUE(labels(rich).empty());
}

// --- The HTML view ---------------------------------------------------------------

class HtmlViewTest : public RichContentTest {
 protected:
  // The darkest (or lightest) opaque ink the view paints: its text colour.
  static double inkLuminance(const Cairo::RefPtr<Cairo::ImageSurface>& surface, bool darkest) {
    double found = darkest ? 1 : 0;
    for (int x = 0; x < surface->get_width(); ++x) {
      for (int y = 0; y < surface->get_height(); ++y) {
        const Color c = pixel(surface, x, y);
        if (c.a < 0.9) continue;
        const double luminance = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
        found = darkest ? std::min(found, luminance) : std::max(found, luminance);
      }
    }
    return found;
  }
  static HtmlViewEntries module() {
    const std::optional<HtmlViewEntries> entries = HtmlViewModule::entries();
    if (!entries) {
      throw std::runtime_error("the HTML view module did not load from " + HtmlViewModule::path());
    }
    return *entries;
  }
  static int heightOf(const std::string& html, int width) {
    Gtk::Box holder;  // owns the floating view and destroys it
    GtkWidget* view = module().newView(
        html.c_str(), "body { margin: 0; font-size: 12px; line-height: 1.5; }", "en", nullptr);
    holder.add(*Glib::wrap(view));
    return module().heightForWidth(view, width);
  }
  static int heightForWidth(Gtk::Widget& view, int width) {
    return module().heightForWidth(view.gobj(), width);
  }
};

struct GrowthCase {
  std::string name;
  std::string shorter;
  std::string longer;
};

class HtmlGrowthTest : public HtmlViewTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(HtmlGrowthTest, MoreBlocksMakeATallerDocument) {
  const int shorter = heightOf(GetParam().shorter, 300);
  const int longer = heightOf(GetParam().longer, 300);
  // Without this a view that measured everything as 0 or less could still pass the comparison
  // below.
  EXPECT_GT(shorter, 0);
  // An added line should bring about 18; asking for 15 leaves a little room for rounding.
  EXPECT_GE(longer, shorter + 15) << "one more line of 12 on 1.5 at least";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlGrowthTest,
    ::testing::Values(GrowthCase{"paragraphs", "<p>a</p>", "<p>a</p><p>b</p>"},
                      GrowthCase{"listItems", "<ul><li>a</li></ul>", "<ul><li>a</li><li>b</li></ul>"},
                      GrowthCase{"lineBreak", "a", "a<br>b"},
                      GrowthCase{"heading", "<p>a</p>", "<h2>Title</h2><p>a</p>"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HtmlViewTest, HiddenElementsTakeNoRoom) {
  // The two heights must be equal, so neither the text inside the script and style elements nor an
  // empty line for them may be laid out.
  EXPECT_EQ(heightOf("<p>a</p><script>var x = 1;</script><style>p{}</style>", 300),
            heightOf("<p>a</p>", 300));
}

TEST_F(HtmlViewTest, LongTextWrapsAtNarrowWidthsChineseToo) {
  // Two runs of 40 letters with one space between them: the space is a place to break at 120,
  // while 2000 has room for both runs on one line.
  const std::string latin = "<p>" + std::string(40, 'w') + " " + std::string(40, 'w') + "</p>";
  EXPECT_GT(heightOf(latin, 120), heightOf(latin, 2000));
  std::string chinese = "<p>";
  for (int i = 0; i < 60; ++i) chinese += "流量";
  chinese += "</p>";
  const int narrow = heightOf(chinese, 120), wide = heightOf(chinese, 3000);
  // The text is 120 characters without a space. At roughly 12 wide each they need about 1440,
  // which fits one line at 3000 but takes around a dozen at 120, so a factor of 4 leaves ample
  // margin.
  EXPECT_GE(narrow, 4 * wide) << "text without spaces must still wrap";
}

TEST_F(HtmlViewTest, TheViewIsAsTallAsItsDocumentAtTheWidthItIsGiven) {
  RichContent& rich = showContent("<ul><li>one</li><li>two</li></ul><p>three <b>four</b></p>");
  ASSERT_NE(rich.htmlView(), nullptr);
  Gtk::Widget& view = *rich.htmlView();
  EXPECT_EQ(view.get_allocated_width(), 300);
  EXPECT_EQ(view.get_allocated_height(), heightForWidth(view, 300));
  EXPECT_GT(view.get_allocated_height(), 40);
}

TEST_F(HtmlViewTest, TheViewPaintsItsText) {
  RichContent& rich = showContent("<p><b>WWWWWWWW</b></p>");
  ASSERT_NE(rich.htmlView(), nullptr);
  const auto surface = render(*rich.htmlView());
  int inked = 0;
  for (int x = 0; x < 80; ++x) {
    for (int y = 0; y < surface->get_height(); ++y) inked += pixel(surface, x, y).a > 0.5;
  }
  EXPECT_GT(inked, 50);
}

TEST_F(HtmlViewTest, TextColourFollowsTheTheme) {
  RichContent& rich = showContent("<p><b>WWWWWWWW</b> WWWW</p>");
  ASSERT_NE(rich.htmlView(), nullptr);
  EXPECT_LT(inkLuminance(render(*rich.htmlView()), true), 0.5) << "dark text on the light theme";
  ThemePrefs::themeNotifier().set(ThemeMode::Dark);
  advance(std::chrono::seconds(1));
  EXPECT_GT(inkLuminance(render(*rich.htmlView()), false), 0.5) << "light text on the dark theme";
  ThemePrefs::themeNotifier().set(ThemeMode::Light);
  advance(std::chrono::seconds(1));
}

class HtmlLinkTest : public HtmlViewTest {
 protected:
  // The base set-up runs first and the tear-down goes in the reverse order. The registry is a
  // local, while the launcher is shared with the fixture so that a test can read what was opened.
  void SetUp() override {
    HtmlViewTest::SetUp();
    embedding::PluginRegistry registry;
    registry.registerPlugin(embedding::kUrlLauncherKey, launcher);
    NativePlugins::use(registry);
  }
  void TearDown() override {
    // An empty registry takes the recorder out again, so later tests do not send their addresses
    // to this fixture's launcher.
    NativePlugins::use(embedding::PluginRegistry());
    HtmlViewTest::TearDown();
  }
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(HtmlLinkTest, AClickOnAWebLinkOpensItAndOtherSchemesAreRefused) {
  RichContent& rich = showContent(
      "<p><a href=\"https://example.com/pay?id=1\">WWWWWWWW</a></p>"
      "<p><a href=\"file:///etc/passwd\">WWWWWWWW</a></p>");
  ASSERT_NE(rich.htmlView(), nullptr);
  Gtk::Widget& view = *rich.htmlView();
  const int lineHeight = view.get_allocated_height() / 2;
  clickAt(view, 10, lineHeight / 4);
  ASSERT_EQ(launcher->opened, (std::vector<std::string>{"https://example.com/pay?id=1"}));
  clickAt(view, 10, view.get_allocated_height() - lineHeight / 4);
  EXPECT_EQ(launcher->opened.size(), 1u) << "a file address must not reach the desktop";
  clickAt(view, 250, lineHeight / 4);
  EXPECT_EQ(launcher->opened.size(), 1u) << "beside the link is no link";
}

// --- The HTML view's module -------------------------------------------------------

class HtmlViewModuleTest : public RichContentTest {
 protected:
  static bool mapped(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  }
  void TearDown() override {
    HtmlViewModule::useModuleAt(HTML_MODULE_PATH);
    RichContentTest::TearDown();
  }
};

TEST_F(HtmlViewModuleTest, LoadsWhenTheFirstHtmlTextShowsAndNotBefore) {
  const std::string path = HtmlViewModule::path();
  ASSERT_EQ(path, HTML_MODULE_PATH);
  if (mapped(path)) GTEST_SKIP() << "an earlier test in this process loaded the module already";
  showContent("**bold** plain");
  showContent(R"([{"feature": "A", "support": true}])");
  showContent("just text");
  EXPECT_FALSE(mapped(path)) << "no HTML shown, so nothing of litehtml should be loaded";
  RichContent& rich = showContent("<p>Hello <b>world</b></p>");
  EXPECT_TRUE(mapped(path));
  ASSERT_NE(rich.htmlView(), nullptr);
  EXPECT_TRUE(labels(rich).empty()) << "the module's view draws the text itself";
  EXPECT_GT(rich.htmlView()->get_allocated_height(), 10);
}

TEST_F(HtmlViewModuleTest, WithoutTheModuleTheTextShowsWithoutItsMarkup) {
  struct MissingCase {
    std::string name;
    std::string path;
  };
  const std::string emptyDir = testing::TempDir() + "/no-html-module";
  g_mkdir_with_parents(emptyDir.c_str(), 0700);
  // A library that is no HTML view: it loads but lacks the entry points.
  Dl_info self{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&g_mkdir_with_parents), &self), 0);
  for (const MissingCase& c : {MissingCase{"missing", emptyDir + "/libhtml_view.so"},
                               MissingCase{"incomplete", self.dli_fname}}) {
    SCOPED_TRACE(c.name);
    HtmlViewModule::useModuleAt(c.path);
    RichContent& rich = showContent("<h3>维护</h3><p>今晚 <b>22:00</b> 维护 &amp; 升级</p>");
    EXPECT_EQ(rich.kind(), Kind::Html);
    EXPECT_EQ(rich.htmlView(), nullptr);
    const auto texts = labels(rich);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->get_text(), "维护\n今晚 22:00 维护 & 升级");
    EXPECT_GT(texts[0]->get_allocated_height(), 0);
  }
}

}  // namespace
}  // namespace app
