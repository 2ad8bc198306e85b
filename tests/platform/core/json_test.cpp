// The JSON reader and writer: values, escapes, numbers that read back exactly, the indented
// layout, and errors that point at the line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/json.h"

namespace egg {
namespace {

// Pins down the JSON reader and writer by exact text: what ParseJson accepts and stores, what Dump
// prints, and the message for each malformed input. Several tests send a value through Dump and
// back through ParseJson, so the two must agree on escapes and numbers. ParseJson reports failure
// through ok and error, which is why the tests assert ok before they read value. Objects keep
// insertion order, which makes comparing dumps a valid test of equality.
TEST(Json, ReadsEveryKindOfValueAndKeepsKeyOrder) {
  auto r = ParseJson(R"({"b": [1, -2.5, 3e2], "a": {"t": true, "f": false, "n": null}, "s": "x\"\\\n\u00e9\ud83d\ude00"})");
  ASSERT_TRUE(r.ok) << r.error;
  const Json& v = r.value;
  ASSERT_EQ(v.AsObject().size(), 3u);
  EXPECT_EQ(v.AsObject()[0].first, "b");
  EXPECT_EQ(v.Find("b")->AsArray()[1].AsNumber(), -2.5);
  EXPECT_EQ(v.Find("b")->AsArray()[2].AsNumber(), 300);
  EXPECT_TRUE(v.Find("a")->Find("t")->AsBool());
  EXPECT_TRUE(v.Find("a")->Find("n")->isNull());
  EXPECT_EQ(v.Find("s")->AsString(), "x\"\\\n\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(v.Find("missing"), nullptr);
  EXPECT_EQ(v.Find("s")->AsNumber(7), 7) << "wrong type gives the fallback";
}

TEST(Json, DumpReadsBackTheSameValue) {
  Json v;
  v.Set("name", "egg \"one\"\n");
  // Set returns the stored member, and Push turns that null into an array, hence "extra":[null]
  // below.
  v.Set("extra", nullptr).Push(nullptr);
  v.Set("list", Json::Array{1, 2.5, true, "x"});
  // Setting an existing key replaces its value in place: "name" stays first and is not added
  // twice.
  v.Set("name", "replaced");
  for (int indent : {0, 2}) {
    auto back = ParseJson(v.Dump(indent));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value.Dump(), v.Dump());
  }
  EXPECT_EQ(v.Dump(), R"({"name":"replaced","extra":[null],"list":[1,2.5,true,"x"]})");
}

TEST(Json, NumbersDumpAsTextThatReadsBackTheSameValue) {
  const double inf = std::numeric_limits<double>::infinity();
  // readsBack is separate from value because a float prints as its shortest decimal: 0.1f gives
  // "0.1", which reads back as the double 0.1 and not as the widened float.
  const struct {
    const char* what;
    Json value;
    const char* text;
    double readsBack;
  } cases[] = {
      {"a float as its shortest decimal", Json(0.1f), "0.1", 0.1},
      {"a float needing eight digits", Json(653.02734f), "653.02734", 653.02734},
      {"a double needing seventeen digits", Json(1.0 / 3.0), "0.33333333333333331", 1.0 / 3.0},
      {"a huge double", Json(1e300), "1e+300", 1e300},
      {"a negative int", Json(-42), "-42", -42},
      {"a size_t", Json(size_t{7}), "7", 7},
      {"a uint64_t past 32 bits", Json(uint64_t{1} << 53), "9007199254740992", 9007199254740992.0},
      {"a negative int64_t", Json(int64_t{-5000000000}), "-5000000000", -5e9},
      {"an unsigned char", Json(static_cast<unsigned char>(200)), "200", 200},
      {"negative zero", Json(-0.0), "0", 0},
      {"infinity", Json(inf), "null", 0},
      {"not a number", Json(std::nan("")), "null", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.Dump(), c.text);
    // Infinity and NaN have no JSON form and print as null, so there is no number to read back.
    if (!std::isfinite(c.value.AsNumber())) continue;
    auto back = ParseJson(c.text);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value.AsNumber(), c.readsBack);
  }
  auto zeros = ParseJson("[0, -0, 0.5, 10, 0e1]");
  ASSERT_TRUE(zeros.ok) << zeros.error << ": a lone zero is no leading zero";
  EXPECT_EQ(zeros.value.Dump(), "[0,0,0.5,10,0]");
}

TEST(Json, DumpEscapesControlCharactersAndKeepsUtf8) {
  const std::string text = "tab\t bell\x07 \x01 \xc3\xbcn\xc3\xaf \xf0\x9f\xa5\x9a";
  EXPECT_EQ(Json(text).Dump(), "\"tab\\t bell\\u0007 \\u0001 \xc3\xbcn\xc3\xaf \xf0\x9f\xa5\x9a\"");
  auto back = ParseJson(Json(text).Dump());
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.value.AsString(), text);
}

TEST(Json, IndentedDumpKeepsShortContainersOnOneLine) {
  Json v;
  v.Set("position", Json::Array{1.5f, -2});
  // Ten digits, nine ", " separators and two brackets make 30. The width counts the container's
  // own text, without its key and indent, so it still fits at 30 and breaks at 29.
  v.Set("digits", Json::Array{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});  // 30 characters on one line
  v.Set("rows", Json::Array{Json(Json::Object{{"a", 1}}), Json(Json::Array{})});
  v.Set("empty", Json::Object{});
  EXPECT_EQ(v.Dump(2, 30),
            "{\n"
            "  \"position\": [1.5, -2],\n"
            "  \"digits\": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9],\n"
            "  \"rows\": [{\"a\": 1}, []],\n"
            "  \"empty\": {}\n"
            "}");
  EXPECT_NE(v.Dump(2, 29).find("  \"digits\": [\n    0,\n    1,\n"), std::string::npos)
      << "one character too long breaks the list onto lines";
  EXPECT_EQ(Json(Json::Array{1, Json::Array{2, 3}}).Dump(2, 80), "[1, [2, 3]]") << "the whole value fits";
  EXPECT_EQ(v.Dump(0, 30), v.Dump()) << "compact text has no layout";
  EXPECT_NE(v.Dump(2).find("  \"position\": [\n    1.5,\n    -2\n  ],"), std::string::npos)
      << "without a width every member has its own line";
}

// The error is compared whole, so a change of wording or of the reported position fails the case.
struct BadCase {
  const char* text;
  const char* error;
};

class JsonErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonErrors, NameTheLineColumnAndProblem) {
  auto r = ParseJson(GetParam().text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
}

// Lines and columns count from 1, and the column is where reading stopped: "[1, 2" has five
// characters, so its end is column 6, and a duplicate key is reported just after its closing
// quote. An unknown word is reported at its start. "[01.]" shows that the missing decimals are
// reported before the leading zero, which "[-01]" covers.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonErrors,
    ::testing::Values(BadCase{"", "line 1, column 1: unexpected end of text"},
                      BadCase{"{\n  \"a\": 1,\n  \"a\": 2\n}", "line 3, column 6: duplicate key \"a\""},
                      BadCase{"[1, 2", "line 1, column 6: unterminated array"},
                      BadCase{"{\"a\" 1}", "line 1, column 6: expected ':' after a key"},
                      BadCase{"\"abc", "line 1, column 5: unterminated string"},
                      BadCase{"[1] x", "line 1, column 5: unexpected text after the value"},
                      BadCase{"tru", "line 1, column 1: unknown word"},
                      BadCase{"[01.]", "line 1, column 5: a number needs digits after the decimal point"},
                      BadCase{"1e999", "line 1, column 6: number out of range"},
                      BadCase{"\"\\q\"", "line 1, column 3: unknown escape '\\q'"},
                      BadCase{"{\"a\": 1,}", "line 1, column 9: expected a quoted key"},
                      BadCase{"[1 2]", "line 1, column 4: expected ',' or ']' in an array"},
                      BadCase{"[-01]", "line 1, column 3: leading zero in a number"},
                      BadCase{"\"\\ud800\"", "line 1, column 8: unpaired surrogate in a \\u escape"},
                      BadCase{"\"\\udc00\"", "line 1, column 8: unpaired surrogate in a \\u escape"}));

TEST(Json, DeepNestingIsRefusedNotOverflowed) {
  // The brackets are never closed either, so finding the nesting message shows that the depth
  // limit stopped the parser before it reached the end of the text. The limit itself is not fixed
  // here, only that it lies below 10000.
  std::string deep(10000, '[');
  auto r = ParseJson(deep);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace egg
