/*
 * Pins down two ways of reading JSON values: a lenient one that converts what it can, and a strict
 * one that throws. _asInt and textOf turn numbers, flags and text into one another and give no
 * value or an empty string where that fails. numberOrMissing and integerOrMissing treat an absent
 * member and null alike, but raise FormatError for a wrong type. listOfObjects drops what does not
 * fit without an error.
 */
#include "app/models/json_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace app {
namespace {

using nlohmann::json;

struct AsIntCase {
  std::string name;
  json value;
  // Empty where the value has no integer reading, which keeps a failed read distinct from a real
  // 0.
  std::optional<std::int64_t> expected;
};

class AsIntTest : public ::testing::TestWithParam<AsIntCase> {};

TEST_P(AsIntTest, ReadsLeniently) {
  EXPECT_EQ(_asInt(GetParam().value), GetParam().expected);
}

// The limits sit right at the edge: 1 << 63 is one more than INT64_MAX and must give no value
// instead of wrapping to a negative number. A real is cut toward zero, so -2.9 gives -2 where
// rounding down would give -3. Text is stricter than a real: 2.9 reads as 2, but "1.5" is refused
// because the whole text has to be an integer once outer white space is gone.
INSTANTIATE_TEST_SUITE_P(
    Values, AsIntTest,
    ::testing::Values(
        AsIntCase{"integer", 12, 12}, AsIntCase{"negative", -7, -7},
        AsIntCase{"largest", INT64_MAX, INT64_MAX},
        AsIntCase{"unsignedBeyondRange", json(std::uint64_t{1} << 63), std::nullopt},
        AsIntCase{"realTruncated", 2.9, 2}, AsIntCase{"negativeRealTowardZero", -2.9, -2},
        AsIntCase{"realBeyondRange", 1e19, std::nullopt}, AsIntCase{"text", "12", 12},
        AsIntCase{"textWithSign", "+5", 5}, AsIntCase{"textNegative", "-5", -5},
        AsIntCase{"textPaddedWithFullWidthSpace", "\u3000 42\n", 42},
        AsIntCase{"textReal", "1.5", std::nullopt}, AsIntCase{"textHex", "0x1F", std::nullopt},
        AsIntCase{"textTwoSigns", "+-5", std::nullopt},
        AsIntCase{"textSignOnly", "+", std::nullopt}, AsIntCase{"textEmpty", "", std::nullopt},
        AsIntCase{"textBeyondRange", "9223372036854775808", std::nullopt},
        AsIntCase{"true", true, 1}, AsIntCase{"false", false, 0},
        AsIntCase{"null", nullptr, std::nullopt}, AsIntCase{"list", json::array({1}), std::nullopt},
        AsIntCase{"object", json::object(), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(AsIntMemberTest, MissingMemberAndNonObjectAreAbsent) {
  const json object = {{"plan_id", "3"}};
  EXPECT_EQ(_asInt(object, "plan_id"), 3);
  EXPECT_EQ(_asInt(object, "missing"), std::nullopt);
  // The array does contain a 3, but a lookup by key in something other than an object counts as
  // absent and does not throw.
  EXPECT_EQ(_asInt(json::array({3}), "plan_id"), std::nullopt);
}

struct TextCase {
  std::string name;
  json value;
  std::string expected;
};

class TextOfTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextOfTest, GivesTheTextForm) {
  EXPECT_EQ(textOf(GetParam().value), GetParam().expected);
}

// Text comes out without JSON quotes and null as an empty string; the other values look as they
// would in compact JSON. That is why 2.0 keeps its ".0" and stays distinguishable from the integer
// 2.
INSTANTIATE_TEST_SUITE_P(
    Values, TextOfTest,
    ::testing::Values(TextCase{"text", "节点 A", "节点 A"}, TextCase{"null", nullptr, ""},
                      TextCase{"integer", 12, "12"}, TextCase{"real", 1.5, "1.5"},
                      TextCase{"wholeReal", 2.0, "2.0"}, TextCase{"largeReal", 1e21, "1e+21"},
                      TextCase{"flag", true, "true"},
                      TextCase{"list", json::array({1, "a"}), "[1,\"a\"]"},
                      TextCase{"object", json{{"a", 1}}, "{\"a\":1}"}),
    [](const auto& info) { return info.param.name; });

TEST(TextOfMemberTest, MissingMemberIsEmpty) {
  const json object = {{"token", 123}};
  EXPECT_EQ(textOf(object, "token"), "123");
  EXPECT_EQ(textOf(object, "missing"), "");
  EXPECT_EQ(textOf(json("not an object"), "token"), "");
}

TEST(NumberOrMissingTest, NumbersReadAbsentIsNoneOtherTypesFail) {
  // "lat" is stored as an integer and must still read as the real 31.0.
  const json object = {
      {"lat", 31}, {"lon", 121.47}, {"none", nullptr}, {"text", "31.2"}, {"flag", true}};
  EXPECT_EQ(numberOrMissing(object, "lat"), 31.0);
  EXPECT_EQ(numberOrMissing(object, "lon"), 121.47);
  EXPECT_EQ(numberOrMissing(object, "none"), std::nullopt);
  EXPECT_EQ(numberOrMissing(object, "missing"), std::nullopt);
  // "31.2" could be parsed, but the strict reader refuses text that _asInt-style reading would try
  // to convert.
  EXPECT_THROW(numberOrMissing(object, "text"), FormatError);
  EXPECT_THROW(numberOrMissing(object, "flag"), FormatError);
}

TEST(IntegerOrMissingTest, OnlyWholeNumbersRead) {
  const json object = {{"id", 4}, {"real", 4.5}, {"text", "4"}, {"none", nullptr}};
  EXPECT_EQ(integerOrMissing(object, "id"), 4);
  EXPECT_EQ(integerOrMissing(object, "none"), std::nullopt);
  EXPECT_EQ(integerOrMissing(object, "missing"), std::nullopt);
  // 4.5 is an error here, whereas _asInt would cut it to 4.
  EXPECT_THROW(integerOrMissing(object, "real"), FormatError);
  EXPECT_THROW(integerOrMissing(object, "text"), FormatError);
}

TEST(ListOfObjectsTest, KeepsOnlyObjectsInOrder) {
  const json list = json::array({json{{"id", 1}}, 2, "x", nullptr, json{{"id", 3}}});
  EXPECT_EQ(listOfObjects(list), (std::vector<json>{json{{"id", 1}}, json{{"id", 3}}}));
  // A lone object is not taken as a list of one; whatever is not an array gives an empty list.
  EXPECT_TRUE(listOfObjects(json{{"id", 1}}).empty());
  EXPECT_TRUE(listOfObjects(nullptr).empty());
}

}  // namespace
}  // namespace app
