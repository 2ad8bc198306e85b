// Recursive-descent JSON parser and writer.
#include "platform/core/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "platform/core/log.h"

namespace egg {
namespace {

// Parses text into Json values by recursive descent and writes them back as compact or indented
// text. The parser moves a single position through the text; a parse function that fails records a
// message through Fail and returns false, which its callers pass straight up to Run. The writer
// reads values through the public accessors and picks a one-line or a broken layout for each
// container. Those accessors return the shared empty constants below on a type mismatch, so
// lookups can be chained without checking types first.
const std::string kEmptyString;
const Json::Array kEmptyArray;
const Json::Object kEmptyObject;
constexpr int kMaxDepth = 64;

bool IsPrintable(char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f; }

// A character of the text for an error: 'x' when printable, else its byte value, so no
// control byte reaches a message.
std::string CharacterText(char c) {
  if (IsPrintable(c)) return std::string("'") + c + "'";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
  return hex;
}

// Serves one text once, since the position and the error are never reset. It holds only a view, so
// the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonParseResult Run() {
    JsonParseResult r;
    SkipSpace();
    if (!ParseValue(r.value, 0)) {
      r.error = error_;
      return r;
    }
    SkipSpace();
    // The value is already filled at this point although ok stays false, so callers must go by ok:
    // "1 2" stops here with value 1.
    if (pos_ != text_.size()) {
      Fail("unexpected text after the value");
      r.error = error_;
      return r;
    }
    r.ok = true;
    return r;
  }

 private:
  bool Fail(const std::string& what) {
    if (!error_.empty()) return false;
    int line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off word simply compares unequal. Only a
    // prefix is matched: for "truex" the leftover x is rejected by whoever reads on.
    if (text_.substr(pos_, word.size()) != word) return Fail("unknown word");
    pos_ += word.size();
    return true;
  }

  bool ParseValue(Json& out, int depth) {
    // Bounds the recursion and so the stack use. The outermost value has depth 0, so 65 nested
    // arrays parse and a 66th fails.
    if (depth > kMaxDepth) return Fail("nested too deeply");
    if (pos_ >= text_.size()) return Fail("unexpected end of text");
    char c = text_[pos_];
    switch (c) {
      case '{': return ParseObject(out, depth);
      case '[': return ParseArray(out, depth);
      case '"': {
        std::string s;
        if (!ParseString(s)) return false;
        out = Json(std::move(s));
        return true;
      }
      // The value is set before the word is checked; the result of Literal decides whether it
      // counts.
      case 't': out = Json(true); return Literal("true");
      case 'f': out = Json(false); return Literal("false");
      case 'n': out = Json(nullptr); return Literal("null");
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
        return Fail("unexpected character " + CharacterText(c));
    }
  }

  bool ParseNumber(Json& out) {
    size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    // Reports whether at least one digit was consumed, which is what rejects "-", "1." and "1e".
    auto digits = [&] {
      size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    const size_t intStart = pos_;
    if (!digits()) return Fail("a number needs digits");
    const size_t intEnd = pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return Fail("a number needs digits after the decimal point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return Fail("a number needs digits in its exponent");
    }
    // Checked once the whole number is read, so a malformed fraction is reported first.
    if (text_[intStart] == '0' && intEnd - intStart > 1) {
      // Steps back so the error points at the zero. In "-012" the integer part is three digits
      // long and the report names column 2; "0" and "0.5" pass because theirs is a single digit.
      pos_ = intStart;
      return Fail("leading zero in a number");
    }
    // strtod needs a terminated string, which a view into the text does not provide, hence the
    // copy.
    std::string token(text_.substr(start, pos_ - start));
    double d = std::strtod(token.c_str(), nullptr);
    // A number such as 1e999 is well formed but overflows to infinity, which JSON could not write
    // back.
    if (!std::isfinite(d)) return Fail("number out of range");
    out = Json(d);
    return true;
  }

  // Each continuation byte carries six bits, the lead byte the rest. 0x20AC becomes E2 82 AC.
  // ParseString has already combined or refused surrogates, so none arrive here.
  static void AppendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Hex4(unsigned& out) {
    // Checking all four digits at once keeps the reads in the loop within the text.
    if (pos_ + 4 > text_.size()) return Fail("a \\u escape needs four hex digits");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char h = text_[pos_++];
      out <<= 4;
      if (h >= '0' && h <= '9') out |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') out |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') out |= static_cast<unsigned>(h - 'A' + 10);
      else return Fail("a \\u escape needs four hex digits");
    }
    return true;
  }

  // Expects the position on the opening quote and leaves it past the closing one. Text is appended
  // to `out`, so callers pass an empty string.
  bool ParseString(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      // The cast keeps bytes from 0x80 up, as in UTF-8 sequences, from looking negative and being
      // refused as control characters; they are copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as an unterminated
      // string.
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
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (text_.substr(pos_, 2) != "\\u") return Fail("unpaired surrogate in a \\u escape");
            pos_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("unpaired surrogate in a \\u escape");
            // Each half of the pair gives ten bits above 0x10000. For D83D and DE00: 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("unpaired surrogate in a \\u escape");
          }
          AppendUtf8(out, cp);
          break;
        }
        // Moves back onto the character after the backslash, so the error's column names it.
        default: --pos_; return Fail(IsPrintable(e) ? std::string("unknown escape '\\") + e + "'"
                                                    : "unknown escape: '\\' followed by " + CharacterText(e));
      }
    }
    return Fail("unterminated string");
  }

  bool ParseArray(Json& out, int depth) {
    ++pos_;
    Json::Array items;
    SkipSpace();
    // The empty array is recognised only here, before the loop. After a comma a value is required,
    // so "[1,]" fails in ParseValue on the bracket.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      out = Json(std::move(items));
      return true;
    }
    for (;;) {
      SkipSpace();
      Json item;
      if (!ParseValue(item, depth + 1)) return false;
      items.push_back(std::move(item));
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("unterminated array");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        out = Json(std::move(items));
        return true;
      }
      return Fail("expected ',' or ']' in an array");
    }
  }

  bool ParseObject(Json& out, int depth) {
    ++pos_;
    Json::Object members;
    // Keys seen so far, so a duplicate is found in constant time whatever the object's size.
    std::unordered_set<std::string> keys;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      out = Json(std::move(members));
      return true;
    }
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a quoted key");
      std::string key;
      if (!ParseString(key)) return false;
      if (!keys.insert(key).second) return Fail("duplicate key " + QuotedText(key));
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':' after a key");
      ++pos_;
      SkipSpace();
      Json value;
      if (!ParseValue(value, depth + 1)) return false;
      members.emplace_back(std::move(key), std::move(value));
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("unterminated object");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        out = Json(std::move(members));
        return true;
      }
      return Fail("expected ',' or '}' in an object");
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

// Writes values through Json's public accessors; the layout rules live here only.
class Writer {
 public:
  // Without indentation the inline width is forced to 0, so compact output never takes the ", "
  // and ": " form.
  Writer(int indent, size_t inlineWidth) : indent_(indent), inlineWidth_(indent > 0 ? inlineWidth : 0) {}

  void Write(const Json& v, int depth, std::string& out) const {
    if (!v.isArray() && !v.isObject()) {
      WriteScalar(v, out);
      return;
    }
    const size_t count = v.isArray() ? v.AsArray().size() : v.AsObject().size();
    if (count > 0 && inlineWidth_ > 0) {
      std::string line;
      // Tried on a scratch string, so a form that turns out too long leaves nothing in `out`. The
      // width covers the value's own text, not its indentation or the key before it.
      if (WriteLine(v, line, inlineWidth_)) {
        out += line;
        return;
      }
    }
    out += v.isArray() ? '[' : '{';
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      NewLine(depth + 1, out);
      if (v.isArray()) {
        Write(v.AsArray()[i], depth + 1, out);
      } else {
        const auto& member = v.AsObject()[i];
        out += JsonQuote(member.first);
        out += indent_ > 0 ? ": " : ":";
        Write(member.second, depth + 1, out);
      }
    }
    // Puts the closing bracket at the container's own depth. An empty container skips this and
    // comes out as [] or {}.
    if (count > 0) NewLine(depth, out);
    out += v.isArray() ? ']' : '}';
  }

 private:
  static void WriteScalar(const Json& v, std::string& out) {
    switch (v.type()) {
      case Json::Type::boolean: out += v.AsBool() ? "true" : "false"; break;
      case Json::Type::number: out += JsonNumber(v.AsNumber()); break;
      case Json::Type::string: out += JsonQuote(v.AsString()); break;
      default: out += "null"; break;
    }
  }

  // The one-line form with ", " and ": "; gives up as soon as `out` is longer than `limit`,
  // so trying it at every level of a large value stays cheap.
  static bool WriteLine(const Json& v, std::string& out, size_t limit) {
    if (v.isArray()) {
      out += '[';
      bool first = true;
      for (const Json& item : v.AsArray()) {
        if (!first) out += ", ";
        first = false;
        if (!WriteLine(item, out, limit)) return false;
      }
      out += ']';
    } else if (v.isObject()) {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : v.AsObject()) {
        if (!first) out += ", ";
        first = false;
        out += JsonQuote(key);
        out += ": ";
        if (!WriteLine(value, out, limit)) return false;
      }
      out += '}';
    } else {
      WriteScalar(v, out);
    }
    // `out` is shared by the nested calls, so this measures the whole line so far, not just this
    // value.
    return out.size() <= limit;
  }

  void NewLine(int depth, std::string& out) const {
    if (indent_ <= 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent_ * depth), ' ');
  }

  int indent_;
  size_t inlineWidth_;
};

}  // namespace

const char* Json::typeName() const {
  // The order must match both the variant's alternatives and the Type enum, since all three are
  // tied together by index.
  static const char* names[] = {"null", "boolean", "number", "string", "array", "object"};
  return names[value_.index()];
}

// Widening 0.1f directly gives 0.10000000149011612. Six digits print "0.1", which reads back as
// the same float, so the double 0.1 is stored instead. Infinities and NaN keep the widened value.
Json::Json(float f) : value_(static_cast<double>(f)) {
  if (!std::isfinite(f)) return;
  char buf[32];
  for (int digits = 6; digits <= 9; ++digits) {  // 9 digits always read back the same float
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  value_ = std::strtod(buf, nullptr);
}

bool Json::AsBool(bool fallback) const { return isBool() ? std::get<bool>(value_) : fallback; }
double Json::AsNumber(double fallback) const { return isNumber() ? std::get<double>(value_) : fallback; }
const std::string& Json::AsString() const { return isString() ? std::get<std::string>(value_) : kEmptyString; }
const Json::Array& Json::AsArray() const { return isArray() ? std::get<Array>(value_) : kEmptyArray; }
const Json::Object& Json::AsObject() const { return isObject() ? std::get<Object>(value_) : kEmptyObject; }

// Searches in order, in time that grows with the member count. The pointer refers into this
// object, so adding a member may invalidate it.
const Json* Json::Find(std::string_view key) const {
  for (const auto& [k, v] : AsObject()) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Replacing a member keeps its place in the order. Any earlier value of another type is discarded.
// The returned reference may dangle once another member is added, as the vector can reallocate.
Json& Json::Set(std::string key, Json value) {
  if (!isObject()) value_ = Object{};
  auto& members = std::get<Object>(value_);
  for (auto& [k, v] : members) {
    if (k == key) {
      v = std::move(value);
      return v;
    }
  }
  members.emplace_back(std::move(key), std::move(value));
  return members.back().second;
}

// The reference is good only until the next Push, which may move the items.
Json& Json::Push(Json value) {
  if (!isArray()) value_ = Array{};
  auto& items = std::get<Array>(value_);
  items.push_back(std::move(value));
  return items.back();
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
  return out + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // -0 too
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  // 0.1 survives 15 digits and stays "0.1". The sum 0.1 + 0.2 prints as "0.3", which reads back as
  // a different double, so it is written again as 0.30000000000000004.
  if (std::strtod(buf, nullptr) != value) std::snprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}

std::string Json::Dump(int indent, size_t inlineWidth) const {
  std::string out;
  Writer(indent, inlineWidth).Write(*this, 0, out);
  return out;
}

JsonParseResult ParseJson(std::string_view text) { return Parser(text).Run(); }

}  // namespace egg
