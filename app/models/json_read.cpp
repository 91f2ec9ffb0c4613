#include "app/models/json_read.h"

#include <charconv>
#include <cmath>

#include "app/models/text_trim.h"

namespace app {
namespace {

// The whole trimmed text must be a base-10 integer that fits 64 bits: " +42 " gives 42, while
// "4.2", "42x" and "+-4" give nothing.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
  text = trimmed(text);
  // from_chars takes "-" but not "+"; a second sign after "+" must still fail.
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> truncated(double value) {
  // 2^63 is exact as a double; anything at or beyond it has no int64 form.
  constexpr double kLimit = 9223372036854775808.0;
  // The range is checked before the cast, since converting an out-of-range double is undefined
  // behaviour. -2^63 itself fits and is let through.
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

const nlohmann::json* memberOf(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // The pointer leads into the object itself, so it must not outlive the object or a change to it.
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::int64_t> _asInt(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // The JSON parser stores non-negative integers as unsigned, so ordinary numbers come this
      // way; those above INT64_MAX have no signed form.
      if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return static_cast<std::int64_t>(number);
    }
    case nlohmann::json::value_t::number_float:
      // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
      return truncated(value.get<double>());
    case nlohmann::json::value_t::string:
      return parseDecimal(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    default:
      return std::nullopt;
  }
}

std::optional<std::int64_t> _asInt(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  return member ? _asInt(*member) : std::nullopt;
}

std::optional<std::int64_t> _asAmount(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  if (member == nullptr || member->is_boolean()) return std::nullopt;
  return _asInt(*member);
}

std::string textOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  // Other types become compact JSON text, such as 12 or true. Invalid UTF-8 is replaced, because
  // the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string textOf(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  return member ? textOf(*member) : std::string();
}

std::optional<double> numberOrMissing(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (!member->is_number()) {
    throw FormatError("\"" + std::string(key) + "\" is not a number: " + textOf(*member));
  }
  return member->get<double>();
}

std::optional<std::int64_t> integerOrMissing(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  // Stricter than _asInt() alone: 1.0, true and "1" are refused here. An unsigned number above
  // INT64_MAX also ends in the exception below.
  const std::optional<std::int64_t> value =
      member->is_number_integer() || member->is_number_unsigned() ? _asInt(*member) : std::nullopt;
  if (!value) {
    throw FormatError("\"" + std::string(key) + "\" is not an integer: " + textOf(*member));
  }
  return value;
}

std::vector<nlohmann::json> listOfObjects(const nlohmann::json& value) {
  std::vector<nlohmann::json> objects;
  if (!value.is_array()) return objects;
  for (const nlohmann::json& element : value) {
    // Other elements are skipped, so positions in the result need not match those in the array.
    if (element.is_object()) objects.push_back(element);
  }
  return objects;
}

}  // namespace app
