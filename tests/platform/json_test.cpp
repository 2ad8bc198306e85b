// The JSON reader: values, escapes, and errors that point at the line and column.
#include <gtest/gtest.h>

#include "platform/core/json.h"

namespace egg {
namespace {

TEST(Json, ReadsEveryKindOfValueAndKeepsKeyOrder) {
  auto r = ParseJson(R"({"b": [1, -2.5, 3e2], "a": {"t": true, "f": false, "n": null}, "s": "x\"\\\n\u00e9\ud83d\ude00"})");
  ASSERT_TRUE(r.ok) << r.error;
  const Json& v = r.value;
  ASSERT_EQ(v.AsObject().size(), 3u);
  // "b" comes first because members stay in text order, not sorted.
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
  // Set returns the stored value, so Push works on the new member and turns its null into the
  // array [null].
  v.Set("extra", nullptr).Push(nullptr);
  v.Set("list", Json::Array{1, 2.5, true, "x"});
  // Setting an existing key replaces its value in place: "name" is still first in the dump below.
  v.Set("name", "replaced");
  // Both the compact and the indented text must parse. The results are compared through the
  // compact dump, so whitespace plays no part.
  for (int indent : {0, 2}) {
    auto back = ParseJson(v.Dump(indent));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value.Dump(), v.Dump());
  }
  EXPECT_EQ(v.Dump(), R"({"name":"replaced","extra":[null],"list":[1,2.5,true,"x"]})");
}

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

// Columns count from 1. Text that ends too early is reported one past its last character: "[1, 2"
// has five, so column 6. An unknown word is reported at its start, a duplicate key just after its
// closing quote.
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
                      BadCase{"\"\\q\"", "line 1, column 3: unknown escape '\\q'"}));

// Ten thousand open brackets could exhaust the stack of a recursive reader. The message must be
// about depth, not about the array being unterminated, which is also true of this text.
TEST(Json, DeepNestingIsRefusedNotOverflowed) {
  std::string deep(10000, '[');
  auto r = ParseJson(deep);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace egg
