// A small JSON value for the headless runner's dumps: built in code, written with a readable
// layout, and parsed back by tests and tools that read the dumps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace egg::headless {

class Json {
 public:
  enum class Type { null, boolean, number, string, array, object };

  Json() = default;
  Json(std::nullptr_t) {}  // NOLINT: null converts implicitly, as in JSON
  Json(bool b) : type_(Type::boolean), bool_(b) {}  // NOLINT
  template <class N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
  Json(N n) : type_(Type::number), number_(static_cast<double>(n)) {  // NOLINT
    // A float is kept as the shortest decimal that reads back as it, so 0.1f dumps as 0.1.
    if constexpr (std::is_same_v<N, float>) number_ = FloatAsDecimal(n);
  }
  Json(std::string s) : type_(Type::string), string_(std::move(s)) {}  // NOLINT
  Json(const char* s) : Json(std::string(s)) {}  // NOLINT
  Json(std::string_view s) : Json(std::string(s)) {}  // NOLINT

  static Json Array() { return Json(Type::array); }
  static Json Object() { return Json(Type::object); }

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::null; }
  bool asBool() const { return bool_; }
  double asNumber() const { return number_; }
  const std::string& asString() const { return string_; }

  // Arrays.
  Json& Push(Json value);
  size_t size() const { return type_ == Type::object ? members_.size() : items_.size(); }
  const Json& operator[](size_t index) const;
  const std::vector<Json>& items() const { return items_; }

  // Objects keep their members in insertion order. Set replaces an existing member.
  Json& Set(std::string key, Json value);
  // The member `key`, or a shared null value when there is none (or this is no object).
  const Json& operator[](std::string_view key) const;
  bool Has(std::string_view key) const;
  const std::vector<std::pair<std::string, Json>>& members() const { return members_; }

  // Two-space indented text; arrays and objects holding only short scalars stay on one line.
  // Numbers that are not finite are written as null, so the text is always valid JSON.
  std::string Write() const;

  // Parses `text` (one value, surrounding white space allowed). On failure returns null and,
  // when `error` is given, puts there what is wrong and at which byte.
  static Json Parse(std::string_view text, std::string* error = nullptr);

 private:
  explicit Json(Type t) : type_(t) {}
  static double FloatAsDecimal(float value);
  void WriteTo(std::string& out, int indent) const;

  Type type_ = Type::null;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<Json> items_;
  std::vector<std::pair<std::string, Json>> members_;
};

// `text` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);
// Shortest text that reads back as the same double ("1", "0.25", "1e-07"); "null" when not finite.
std::string JsonNumber(double value);

}  // namespace egg::headless
