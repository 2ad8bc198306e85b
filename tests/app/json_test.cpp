// The runner's JSON: what the dumps write must read back the same, and bad text is refused
// with the place it went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/headless/json.h"

namespace egg::headless {
namespace {

TEST(Json, WrittenTextReadsBackTheSameValues) {
  Json o = Json::Object();
  // The space after \x01 ends the hex escape. The text mixes a quote, a backslash, a named escape,
  // a control character and multi-byte UTF-8, which need different treatment in a JSON string.
  o.Set("name", "say \"hi\"\\\n\t\x01 ünï");
  o.Set("float", 0.1f);
  o.Set("double", 1.0 / 3.0);
  o.Set("big", 1e300);
  o.Set("negative", -42);
  o.Set("yes", true);
  o.Set("none", nullptr);
  Json list = Json::Array();
  for (int i = 0; i < 40; ++i) list.Push(i);  // too long for one line
  o.Set("list", list);
  o.Set("empty", Json::Array());

  std::string error;
  const Json back = Json::Parse(o.Write(), &error);
  ASSERT_EQ(error, "") << o.Write();
  EXPECT_EQ(back["name"].asString(), "say \"hi\"\\\n\t\x01 ünï");
  // Widened to double, 0.1f is about 0.10000000149, so this holds only if the float was written by
  // its own shortest digits and not as a double.
  EXPECT_EQ(back["float"].asNumber(), 0.1) << "a float dumps as its shortest decimal";
  EXPECT_EQ(back["double"].asNumber(), 1.0 / 3.0);
  EXPECT_EQ(back["big"].asNumber(), 1e300);
  EXPECT_EQ(back["negative"].asNumber(), -42);
  EXPECT_TRUE(back["yes"].asBool());
  EXPECT_TRUE(back["none"].isNull());
  EXPECT_TRUE(back.Has("none"));
  ASSERT_EQ(back["list"].size(), 40u);
  EXPECT_EQ(back["list"][39].asNumber(), 39);
  EXPECT_EQ(back["empty"].type(), Json::Type::array);
  // Members must come back in the order they were set, not sorted.
  std::vector<std::string> keys;
  for (const auto& m : back.members()) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "float", "double", "big", "negative", "yes", "none", "list", "empty"}));
}

// JSON has no notation for infinity or NaN, so writing them as numbers would give text that no
// parser accepts.
TEST(Json, NonFiniteNumbersAreWrittenAsNull) {
  Json a = Json::Array();
  a.Push(std::numeric_limits<double>::infinity());
  a.Push(std::nan(""));
  EXPECT_EQ(a.Write(), "[null, null]");
}

TEST(Json, ShortContainersStayOnOneLine) {
  Json o = Json::Object();
  Json p = Json::Array();
  p.Push(1.5f);
  p.Push(-2);
  o.Set("position", p);
  EXPECT_EQ(o.Write(), "{\"position\": [1.5, -2]}");
}

// Places are byte offsets from 0. In {"a": 1,} the comma is byte 7 and the brace found instead of
// a name is byte 8. The lone surrogate is reported at 7, just after its six-byte escape.
TEST(Json, BadTextIsRefusedWithItsPlace) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "unexpected end of text at byte 0"},
      {"{\"a\": 1,}", "expected a member name at byte 8"},
      {"[1 2]", "expected ',' or ']' at byte 3"},
      {"\"open", "unterminated string at byte 5"},
      {"01", "unexpected text after the value at byte 1"},
      {"tru", "unknown literal at byte 0"},
      {"\"\\ud800\"", "lone high surrogate at byte 7"},
      {"{} {}", "unexpected text after the value at byte 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_TRUE(Json::Parse(c.text, &error).isNull());
    EXPECT_EQ(error, c.error);
  }
  // Without a limit on depth, a recursive parser could run out of stack on this input. Only the
  // wording is checked, so the limit itself can change.
  std::string deep(100000, '[');
  std::string error;
  EXPECT_TRUE(Json::Parse(deep, &error).isNull());
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

// The second and third escapes are a surrogate pair for one character: 0x10000 + (0x3E << 10) +
// 0x15A = 0x1F95A, which is the four bytes F0 9F A5 9A in UTF-8.
TEST(Json, ParsesUnicodeEscapes) {
  EXPECT_EQ(Json::Parse("\"\\u00e9\\ud83e\\udd5a\"").asString(), "é\xF0\x9F\xA5\x9A");
}

}  // namespace
}  // namespace egg::headless
