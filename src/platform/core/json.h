// A small JSON reader and writer for design-time content (the level catalogue, the ad
// settings) and for the headless runner's dumps. Parse errors carry the line and column.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace egg {

class Json {
 public:
  enum class Type { null, boolean, number, string, array, object };
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;  // keeps the file's key order

  Json() = default;
  Json(std::nullptr_t) {}  // NOLINT
  Json(bool b) : value_(b) {}  // NOLINT
  Json(double d) : value_(d) {}  // NOLINT
  // Kept as the shortest decimal that reads back as the same float, so 0.1f writes as 0.1.
  Json(float f);  // NOLINT
  // Any integer type (int, size_t, uint64_t...); beyond 2^53 it becomes the nearest double.
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                          !std::is_same_v<I, char>, int> = 0>
  Json(I i) : value_(static_cast<double>(i)) {}  // NOLINT
  Json(const char* s) : value_(std::string(s)) {}  // NOLINT
  Json(std::string s) : value_(std::move(s)) {}  // NOLINT
  Json(Array a) : value_(std::move(a)) {}  // NOLINT
  Json(Object o) : value_(std::move(o)) {}  // NOLINT

  Type type() const { return static_cast<Type>(value_.index()); }
  bool isNull() const { return type() == Type::null; }
  bool isBool() const { return type() == Type::boolean; }
  bool isNumber() const { return type() == Type::number; }
  bool isString() const { return type() == Type::string; }
  bool isArray() const { return type() == Type::array; }
  bool isObject() const { return type() == Type::object; }
  // "null", "boolean", "number", "string", "array" or "object", for error messages.
  const char* typeName() const;

  // Accessors return the fallback when the value has another type.
  bool AsBool(bool fallback = false) const;
  double AsNumber(double fallback = 0) const;
  const std::string& AsString() const;  // empty string when not a string
  const Array& AsArray() const;         // empty when not an array
  const Object& AsObject() const;       // empty when not an object

  // Member of an object, or nullptr when absent (or when this is not an object).
  const Json* Find(std::string_view key) const;
  // Appends (or replaces) a member; a value that is not an object becomes an empty one first.
  Json& Set(std::string key, Json value);
  // Appends to an array; a value that is not an array becomes an empty one first.
  Json& Push(Json value);

  // Compact text, or indented by `indent` spaces per level when indent > 0. When indenting,
  // an array or object whose one-line form ([1, 2] or {"a": 1}) is at most `inlineWidth`
  // characters stays on that one line; 0 puts every member on a line of its own.
  // Numbers are written as JsonNumber writes them.
  std::string Dump(int indent = 0, size_t inlineWidth = 0) const;

 private:
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_;
};

struct JsonParseResult {
  Json value;
  bool ok = false;
  std::string error;  // "line L, column C: what is wrong" when !ok
};

JsonParseResult ParseJson(std::string_view text);
// Writes `text` as a JSON string literal with quotes and escapes.
std::string JsonQuote(std::string_view text);
// 15 significant digits when they read back as the same double, else 17 ("1", "0.25",
// "1e-07", "0.33333333333333331", "0" for -0); "null" when not finite, so the text stays JSON.
std::string JsonNumber(double value);

}  // namespace egg
