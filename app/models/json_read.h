#pragma once
// Lenient readers for JSON from the panel and other outside services. Their
// answers are untrusted: a member of an unexpected type reads as absent (or,
// for the strict readers, fails the record), never as a crash.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/format_error.h"

namespace app {

// The member `key` of `object`; nullptr when `object` is not an object or
// has no such member.
const nlohmann::json* memberOf(const nlohmann::json& object, std::string_view key);

// An integer as it is; a real number truncated toward zero (absent beyond
// the 64-bit range); a text parsed as a decimal integer, surrounding white
// space allowed (absent when it does not parse); true 1 and false 0; anything
// else, null included, absent.
std::optional<std::int64_t> _asInt(const nlohmann::json& value);
std::optional<std::int64_t> _asInt(const nlohmann::json& object, std::string_view key);

// The lenient integer rule without its flag reading, for amounts and other
// counts that true or false cannot stand for.
std::optional<std::int64_t> _asAmount(const nlohmann::json& object, std::string_view key);

// The value's text form: a text as it is, null as "", numbers and flags as
// they are written ("12", "1.5", "2.0", "true"), lists and objects as JSON.
std::string textOf(const nlohmann::json& value);
// The member's text form; "" when it is missing.
std::string textOf(const nlohmann::json& object, std::string_view key);

// A number member as a real; absent when missing or null. Throws FormatError
// when it holds anything else, so a record with a wrong type fails as a whole.
std::optional<double> numberOrMissing(const nlohmann::json& object, std::string_view key);
// The same for members that must be whole numbers.
std::optional<std::int64_t> integerOrMissing(const nlohmann::json& object, std::string_view key);

// The elements of a list that are objects, in order; empty for anything that
// is not a list.
std::vector<nlohmann::json> listOfObjects(const nlohmann::json& value);

}  // namespace app
