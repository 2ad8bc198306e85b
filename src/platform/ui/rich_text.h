// The rich-text tags that labels keep in their strings: <b>, <i>, <color=…>, <size=…> and
// their closing tags. Splits a string into styled runs for the renderer, or strips the tags
// for tests and dumps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"

namespace egg {

// A piece of text with one style.
struct RichTextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  bool hasColor = false;  // false: the label's own colour
  Color color;
  float size = 0;  // canvas units; 0: the label's own fontSize
};

// Recognised tags: <b> </b> <i> </i> <color=V> </color> <size=N> </size>, case-insensitive
// names. V is a colour name (red, green, blue, white, black, yellow, cyan, magenta, grey,
// gray, orange, purple, brown, lime, aqua, fuchsia, maroon, navy, olive, silver, teal,
// darkblue, lightblue) or #RGB, #RGBA, #RRGGBB, #RRGGBBAA, optionally in double quotes;
// N is a number of canvas units, optionally followed by "px".
// An opening tag lasts until its closing tag or the end of the string; a closing tag ends the
// latest open tag of its kind even when others were opened after it. Anything else between
// angle brackets (an unknown tag, a bad value, a closing tag with nothing open, "a < b") is
// kept as text.
std::vector<RichTextRun> ParseRichText(std::string_view text);

// The text without its recognised tags.
std::string StripRichText(std::string_view text);

// A colour written as in a <color=…> tag. False for anything else.
bool ParseRichTextColor(std::string_view value, Color& out);

}  // namespace egg
