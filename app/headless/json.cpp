// Writing and parsing the runner's JSON.
#include "app/headless/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace egg::headless {
namespace {

// Turns Json values into text and text back into Json values. Json::Parse runs a recursive-descent
// Parser whose methods share one cursor, `pos_`, and on success leave it just past what they read;
// a failure records its message and position, and false travels up until Parse returns null. Write
// goes the other way through WriteTo, which recurses into containers and leaves numbers and
// strings to JsonNumber and JsonQuote. Lookups that find nothing return one shared null value, so
// they can be chained without checks.
const Json& NullJson() {
  static const Json null;
  return null;
}

// Containers whose one-line form is at most this long are written on one line.
constexpr size_t kInlineWidth = 200;
// Deeper input is refused rather than parsed by ever deeper recursion.
constexpr int kMaxParseDepth = 256;

// Writes one to four bytes by the size of `cp`: 0x20AC takes the three-byte branch and becomes E2
// 82 AC. Surrogates must be combined beforehand, as ParseString does.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Good for one document, since the cursor and error are not reset. It holds only a view, so the
// text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool ParseDocument(Json& out) {
    SkipSpace();
    if (!ParseValue(out, 0)) return false;
    SkipSpace();
    if (pos_ != text_.size()) return Fail("unexpected text after the value");
    return true;
  }
  std::string error() const { return error_ + " at byte " + std::to_string(errorPos_); }

 private:
  // Returns false so that a caller can record the error and give up in one statement.
  bool Fail(const char* what) {
    if (error_.empty()) {
      error_ = what;
      errorPos_ = pos_;
    }
    return false;
  }
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  // Near the end of the text substr gives a shorter piece, which simply doesn't match. Only the
  // word itself is checked: in "truex" the x is left for the caller, which rejects it.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("unknown literal");
    pos_ += word.size();
    return true;
  }

  bool ParseValue(Json& out, int depth) {
    // The outermost value has depth 0, so 257 nested levels are accepted and the next is refused.
    if (depth > kMaxParseDepth) return Fail("nested too deeply");
    if (pos_ >= text_.size()) return Fail("unexpected end of text");
    char c = text_[pos_];
    if (c == '{') return ParseObject(out, depth);
    if (c == '[') return ParseArray(out, depth);
    if (c == '"') {
      std::string s;
      if (!ParseString(s)) return false;
      out = Json(std::move(s));
      return true;
    }
    // The comma expression stores the value and yields true, but only after the literal has
    // matched.
    if (c == 't') return Literal("true") && (out = Json(true), true);
    if (c == 'f') return Literal("false") && (out = Json(false), true);
    if (c == 'n') return Literal("null") && (out = Json(), true);
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
    return Fail("unexpected character");
  }

  // Expects the cursor on the opening brace, as ParseValue leaves it.
  bool ParseObject(Json& out, int depth) {
    out = Json::Object();
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    // The closing brace of an empty object is handled above, so after a comma a name is required
    // and {"a":1,} fails.
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a member name");
      std::string key;
      if (!ParseString(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      Json value;
      if (!ParseValue(value, depth + 1)) return false;
      // Set replaces, so a repeated name keeps its first place and takes the last value:
      // {"a":1,"a":2} gives one member, 2.
      out.Set(std::move(key), std::move(value));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return Fail("expected ',' or '}'");
    }
  }

  bool ParseArray(Json& out, int depth) {
    out = Json::Array();
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      Json value;
      // After a comma a value must follow, so [1,] fails here on the bracket.
      if (!ParseValue(value, depth + 1)) return false;
      out.Push(std::move(value));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return Fail("expected ',' or ']'");
    }
  }

  // Reads exactly four digits, shifting in four bits for each: "00e9" gives 0xE9.
  bool Hex4(uint32_t& out) {
    if (pos_ + 4 > text_.size()) return Fail("short \\u escape");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char h = text_[pos_++];
      out <<= 4;
      if (h >= '0' && h <= '9') out |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') out |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') out |= static_cast<uint32_t>(h - 'A' + 10);
      else return Fail("bad hex digit in \\u escape");
    }
    return true;
  }

  // Expects the cursor on the opening quote and appends the decoded text to `out`.
  bool ParseString(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported as an unterminated string.
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          // Characters above 0xFFFF arrive as two escapes, each half carrying ten bits. D83D then
          // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp < 0xDC00) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u") return Fail("lone high surrogate");
            pos_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low >= 0xE000) return Fail("bad low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return Fail("lone low surrogate");
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          // Steps back so that the reported position is that of the unknown escape character.
          --pos_;
          return Fail("unknown escape");
      }
    }
    return Fail("unterminated string");
  }

  bool Digits() {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool ParseNumber(Json& out) {
    size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    // A leading zero ends the integer part, so in "01" the 1 is left over and the caller rejects
    // it.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!Digits()) {
      return Fail("bad number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!Digits()) return Fail("bad number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!Digits()) return Fail("bad number");
    }
    // strtod needs a terminated string, which a slice of the view is not.
    std::string digits(text_.substr(start, pos_ - start));
    out = Json(std::strtod(digits.c_str(), nullptr));
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
  size_t errorPos_ = 0;
};

}  // namespace

// Tries six to nine significant digits until the text reads back as the same float; nine are
// enough for any float. Widened directly, 0.1f would be 0.10000000149011612, but "0.1" already
// reads back, so 0.1 is returned.
double Json::FloatAsDecimal(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buf[32];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return std::strtod(buf, nullptr);
}

// A value that isn't an array is discarded and becomes an empty array first. The reference
// returned holds only until the next Push, which may move the items.
Json& Json::Push(Json value) {
  if (type_ != Type::array) *this = Array();
  items_.push_back(std::move(value));
  return items_.back();
}

const Json& Json::operator[](size_t index) const {
  return type_ == Type::array && index < items_.size() ? items_[index] : NullJson();
}

// Like Push, discards a value of another type first. Adding a further member may invalidate the
// reference returned.
Json& Json::Set(std::string key, Json value) {
  if (type_ != Type::object) *this = Object();
  for (auto& [k, v] : members_) {
    if (k == key) return v = std::move(value);
  }
  members_.emplace_back(std::move(key), std::move(value));
  return members_.back().second;
}

const Json& Json::operator[](std::string_view key) const {
  if (type_ == Type::object) {
    for (const auto& [k, v] : members_) {
      if (k == key) return v;
    }
  }
  return NullJson();
}

// Tells a member that holds null from one that is absent, which operator[] can't.
bool Json::Has(std::string_view key) const {
  if (type_ != Type::object) return false;
  for (const auto& member : members_) {
    if (member.first == key) return true;
  }
  return false;
}

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // also for -0
  char buf[32];
  // Fifteen digits keep 0.1 as "0.1". A value such as 0.1 + 0.2 doesn't read back from them and is
  // written with 17 digits, which identify any double.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  if (std::strtod(buf, nullptr) != value) std::snprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}

// `indent` is the column of the line the container starts on, or -1 for one-line output.
void Json::WriteTo(std::string& out, int indent) const {
  switch (type_) {
    case Type::null: out += "null"; return;
    case Type::boolean: out += bool_ ? "true" : "false"; return;
    case Type::number: out += JsonNumber(number_); return;
    case Type::string: out += JsonQuote(string_); return;
    case Type::array:
    case Type::object: break;
  }
  const bool isObject = type_ == Type::object;
  const char open = isObject ? '{' : '[';
  const char close = isObject ? '}' : ']';
  const size_t count = size();
  if (count == 0) {
    out += open;
    out += close;
    return;
  }
  // indent < 0 writes everything on one line.
  std::string flat;
  if (indent >= 0) {
    // The one-line form is tried first and kept if it fits. Its length excludes the indentation
    // and any member name before it. The trial passes -1, so nested containers skip this block.
    WriteTo(flat, -1);
    if (flat.size() <= kInlineWidth) {
      out += flat;
      return;
    }
  }
  // Children sit two columns deeper than the container, and the closing bracket returns to
  // `indent`.
  const std::string pad = indent >= 0 ? "\n" + std::string(static_cast<size_t>(indent) + 2, ' ') : "";
  const int inner = indent >= 0 ? indent + 2 : -1;
  out += open;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += indent >= 0 ? "," : ", ";
    out += pad;
    if (isObject) {
      out += JsonQuote(members_[i].first);
      out += ": ";
      members_[i].second.WriteTo(out, inner);
    } else {
      items_[i].WriteTo(out, inner);
    }
  }
  if (indent >= 0) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
  out += close;
}

std::string Json::Write() const {
  std::string out;
  WriteTo(out, 0);
  return out;
}

Json Json::Parse(std::string_view text, std::string* error) {
  Parser parser(text);
  Json out;
  // The partly built value is dropped. Since the text "null" also gives a null result, only
  // `error` tells the two apart: it is empty after success.
  if (!parser.ParseDocument(out)) {
    if (error != nullptr) *error = parser.error();
    return Json();
  }
  if (error != nullptr) error->clear();
  return out;
}

}  // namespace egg::headless
