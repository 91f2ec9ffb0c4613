// The text writer against nlohmann::json's own printing: whatever the shape,
// written member by member it must be the very text a tree dumps with an
// indent of two (the core's configuration is compared as text).
#include <gtest/gtest.h>

#include <string>

#include "app/services/singbox/json_text_writer.h"

namespace app {
namespace {

using nlohmann::ordered_json;

// Writes `value` through the writer's calls, never through value().
void writeByHand(JsonTextWriter& out, const ordered_json& value) {
  if (value.is_object()) {
    out.beginObject();
    for (const auto& [key, member] : value.items()) {
      out.key(key);
      writeByHand(out, member);
    }
    out.endObject();
  } else if (value.is_array()) {
    out.beginArray();
    for (const ordered_json& element : value) writeByHand(out, element);
    out.endArray();
  } else if (value.is_string()) {
    out.text(value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    out.boolean(value.get<bool>());
  } else {
    out.integer(value.get<std::int64_t>());
  }
}

struct WriterCase {
  std::string name;
  ordered_json value;
};

class JsonTextWriterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(JsonTextWriterTest, WritesWhatTheTreeDumps) {
  const ordered_json& value = GetParam().value;
  std::string byHand;
  JsonTextWriter hand(byHand);
  writeByHand(hand, value);
  std::string asTree;
  JsonTextWriter tree(asTree);
  tree.value(value);
  const std::string expected = value.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  EXPECT_EQ(byHand, expected);
  EXPECT_EQ(asTree, expected);
}

// A tree inside a document written by hand takes the document's depth.
TEST(JsonTextWriterNesting, ATreeInsideTakesTheDepthItIsWrittenAt) {
  const ordered_json inner = {{"a", {1, 2}}, {"b", ordered_json::object()}};
  const ordered_json whole = {{"list", {inner, inner}}};
  std::string text;
  JsonTextWriter out(text);
  out.beginObject();
  out.key("list");
  out.beginArray();
  out.value(inner);
  out.value(inner);
  out.endArray();
  out.endObject();
  EXPECT_EQ(text, whole.dump(2));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, JsonTextWriterTest,
    ::testing::Values(
        WriterCase{"emptyObject", ordered_json::object()},
        WriterCase{"emptyArray", ordered_json::array()},
        WriterCase{"emptiesInside",
                   {{"a", ordered_json::object()}, {"b", ordered_json::array()}, {"c", {1}}}},
        WriterCase{"nestedLists", {{"l", {{1, 2}, ordered_json::array(), {{{"x", true}}}}}}},
        WriterCase{"numbersAndFlags",
                   {{"min", INT64_MIN}, {"max", INT64_MAX}, {"zero", 0}, {"no", false}}},
        WriterCase{"escapes",
                   {{"q\"k", "quote \" backslash \\ slash /"}, {"c", "\b\f\n\r\t \x01 \x1f \x7f"}}},
        WriterCase{"utf8KeptAsIs", {{"名", "香港 01 🇯🇵"}}},
        WriterCase{"invalidUtf8Replaced", {{"k", "ok \xff\xfe then \xe9\xa6"}}},
        WriterCase{"nulInside", {{"k", std::string("a\0b", 3)}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
