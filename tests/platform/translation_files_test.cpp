// The shipped translation tables against the keys the program uses.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/platform/localization.h"
#include "tests/platform/locale_printer.h"
#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using test_platform::readFile;
using Texts = std::map<std::string, std::string>;

// An unset variable gives an empty string, which TranslationFileTest::SetUp() takes as the signal
// to skip.
std::string sourceDir() {
  const char* dir = g_getenv("APP_SOURCE_DIR");
  return dir != nullptr ? dir : "";
}

// Every text of a table by its dotted key; `faults` names what is neither a
// text nor a section.
Texts flatten(const nlohmann::json& node, const std::string& prefix,
              std::vector<std::string>& faults) {
  // Recursion carries the path down in `prefix`: {"home": {"title": "Hi"}} first gives the key
  // "home", whose value is an object, and then "home.title" with the text "Hi".
  Texts texts;
  for (const auto& [name, value] : node.items()) {
    const std::string key = prefix.empty() ? name : prefix + "." + name;
    if (value.is_object()) {
      // merge() moves the nested entries over without copying; a key that is already present keeps
      // its first text.
      texts.merge(flatten(value, key, faults));
    } else if (value.is_string()) {
      texts.emplace(key, value.get<std::string>());
    } else {
      // Numbers, booleans, nulls and arrays end up here under their full dotted key, so a failing
      // test can name the exact place.
      faults.push_back(key);
    }
  }
  return texts;
}

// `readable` stays false for a file that is absent or is not a JSON object, which keeps that case
// apart from a table that is merely empty.
struct Table {
  bool readable = false;
  Texts texts;
  std::vector<std::string> faults;
};

Table loadTable(const Locale& locale) {
  Table table;
  const auto text = readFile(sourceDir() + "/assets/translations/" + locale.tag() + ".json");
  if (!text) return table;
  // The `false` turns exceptions off. Malformed text then gives a discarded value, for which
  // is_object() is false, so it leaves through the same return as a document of the wrong type.
  const auto document = nlohmann::json::parse(*text, nullptr, false);
  if (!document.is_object()) return table;
  table.readable = true;
  table.texts = flatten(document, "", table.faults);
  return table;
}

// One key per line, with blank lines dropped; a list that cannot be read counts as an empty one.
std::vector<std::string> listedKeys() {
  std::vector<std::string> keys;
  std::istringstream lines(
      readFile(sourceDir() + "/tests/support/translation_keys.txt").value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) keys.push_back(line);
  }
  return keys;
}

std::set<std::string> sectionsOf(const std::vector<std::string>& keys) {
  std::set<std::string> sections;
  // "home.title" gives "home". Without a dot, find() returns npos and the whole key becomes the
  // section.
  for (const std::string& key : keys) sections.insert(key.substr(0, key.find('.')));
  return sections;
}

// The source without its comments (which may quote keys as examples), with
// string and character literals kept whole.
std::string withoutComments(const std::string& source) {
  std::string code;
  for (std::size_t i = 0; i < source.size();) {
    if (source.compare(i, 2, "//") == 0) {
      // Stops on the newline, not after it, so the line break is still copied and the code on both
      // sides stays apart.
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      const auto end = source.find("*/", i + 2);
      i = end == std::string::npos ? source.size() : end + 2;
    } else if (source.compare(i, 2, "R\"") == 0) {
      const auto open = source.find('(', i);
      // Rebuilds the raw literal's own terminator: for R"re(x)re" the text between the quote and
      // the parenthesis is "re", so the end to look for is )re". Quotes and backslashes inside the
      // literal therefore do not end it.
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const auto end = source.find(close, open);
      const auto stop = end == std::string::npos ? source.size() : end + close.size();
      code.append(source, i, stop - i);
      i = stop;
    } else if (source[i] == '"' || source[i] == '\'') {
      std::size_t j = i + 1;
      while (j < source.size() && source[j] != source[i]) j += source[j] == '\\' ? 2 : 1;
      const auto stop = std::min(j + 1, source.size());
      code.append(source, i, stop - i);
      i = stop;
    } else {
      code += source[i++];
    }
  }
  return code;
}

// The keys a source text uses: every literal handed to tr(), and every other
// literal shaped "section.name" whose section is one of the translation
// sections (status texts and error keys travel as plain literals before they
// are translated). Literals ending in "_" are prefixes that the code
// completes at run time.
std::set<std::string> keysUsedIn(const std::string& text, const std::set<std::string>& sections) {
  const std::string source = withoutComments(text);
  // The word boundary keeps longer names ending in "tr" from matching, and blanks may stand before
  // the literal. Any text without quotes or backslashes is accepted here, whatever its shape.
  static const std::regex trCall(R"re(\btr\(\s*"([^"\\]*)")re");
  // The quotes sit in the pattern, so the whole literal must fit and hold exactly one dot.
  // "app.pemtra.app.qiv" fails on its extra dots, and "routing.type_" fails because the last
  // character may not be an underscore.
  static const std::regex keyShaped(R"re("([a-z][a-z0-9_]*)\.([a-z0-9_]*[a-z0-9])")re");
  std::set<std::string> keys;
  for (std::sregex_iterator it(source.begin(), source.end(), trCall), end; it != end; ++it) {
    const std::string literal = (*it)[1];
    if (!literal.ends_with('_') && !literal.ends_with('.')) keys.insert(literal);
  }
  for (std::sregex_iterator it(source.begin(), source.end(), keyShaped), end; it != end; ++it) {
    // "config.json" has the right shape but is dropped, because "config" is not among the
    // sections.
    if (sections.count((*it)[1]) != 0) keys.insert((*it)[1].str() + "." + (*it)[2].str());
  }
  return keys;
}

void collectSourceKeys(const std::string& dir, const std::set<std::string>& sections,
                       std::set<std::string>& keys) {
  GDir* handle = g_dir_open(dir.c_str(), 0, nullptr);
  // A folder that cannot be opened adds nothing to `keys`.
  if (handle == nullptr) return;
  while (const gchar* name = g_dir_read_name(handle)) {
    const std::string path = dir + "/" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      collectSourceKeys(path, sections, keys);
    } else if (g_str_has_suffix(name, ".cpp") || g_str_has_suffix(name, ".h")) {
      keys.merge(keysUsedIn(readFile(path).value_or(""), sections));
    }
  }
  g_dir_close(handle);
}

std::size_t argumentCount(const std::string& text) {
  std::size_t count = 0;
  // Moving on by two characters counts each pair once: "{} of {}" gives 2. A numbered placeholder
  // such as {0} is not counted.
  for (auto at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) ++count;
  return count;
}

struct ScanCase {
  std::string source;
  std::set<std::string> keys;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << c.source;
}

class TranslationKeyScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TranslationKeyScanTest, FindsTheKeysASourceUses) {
  EXPECT_EQ(keysUsedIn(GetParam().source, {"home", "network", "routing", "app"}), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TranslationKeyScanTest,
    ::testing::Values(ScanCase{R"(label.set_text(tr("home.title", n));)", {"home.title"}},
                      ScanCase{R"(tr( "odd key" ))", {"odd key"}},
                      ScanCase{R"(extractErrorMessage(e, "network.timeout"))", {"network.timeout"}},
                      ScanCase{R"(status = "app.verifying_account";)", {"app.verifying_account"}},
                      ScanCase{R"(tr("routing.type_" + kind))", {}},
                      ScanCase{R"(write("config.json"); g_set_prgname("app.pemtra.app.qiv");)", {}},
                      ScanCase{
                          "// tr(\"home.example\")\n/* \"home.other\" */ f(\"//\", \"home.real\");",
                          {"home.real"}},
                      ScanCase{"url = \"http://x\"; c = '\"'; tr(\"app.after\");", {"app.after"}}));

class TranslationFileTest : public ::testing::TestWithParam<Locale> {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp(), and gtest then leaves out the test body.
    if (sourceDir().empty()) GTEST_SKIP() << "APP_SOURCE_DIR is set by ctest";
  }
};

TEST_P(TranslationFileTest, IsNestedSectionsOfTexts) {
  const Table table = loadTable(GetParam());
  ASSERT_TRUE(table.readable) << "not a JSON object";
  EXPECT_EQ(table.faults, std::vector<std::string>{}) << "values that are neither text nor section";
}

TEST_P(TranslationFileTest, HasEveryListedKeyWithTheFallbacksArguments) {
  const Table table = loadTable(GetParam());
  const Table fallback = loadTable(Localization::fallbackLocale());
  std::vector<std::string> missing;
  std::vector<std::string> otherArguments;
  for (const std::string& key : listedKeys()) {
    auto found = table.texts.find(key);
    auto reference = fallback.texts.find(key);
    if (found == table.texts.end()) {
      missing.push_back(key);
    } else if (reference != fallback.texts.end() &&
               argumentCount(found->second) != argumentCount(reference->second)) {
      otherArguments.push_back(key);
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(otherArguments, std::vector<std::string>{}) << "\"{}\" counts differ from zh-CN";
}

TEST_P(TranslationFileTest, HasEveryKeyTheCodeUses) {
  const Table table = loadTable(GetParam());
  std::set<std::string> used;
  // The sections come from the listed keys, so a plain literal is recognised once its section
  // appears in that list, while literals given to tr() are collected regardless.
  collectSourceKeys(sourceDir() + "/app", sectionsOf(listedKeys()), used);
  std::vector<std::string> missing;
  for (const std::string& key : used) {
    if (table.texts.count(key) == 0) missing.push_back(key);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Locales, TranslationFileTest,
                         ::testing::ValuesIn(Localization::supportedLocales()),
                         [](const auto& info) {
                           std::string name = info.param.tag();
                           // gtest allows letters, digits and underscores in these names, so
                           // "zh-CN" becomes "zhCN".
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace app
