// Rich-text tags of labels: a small scanner that splits a string into styled runs. Only
// well-formed known tags are taken; everything else stays text, so a stray '<' is harmless.
#include "platform/ui/rich_text.h"

#include <cctype>
#include <cmath>

namespace egg {
namespace {

// Splits a label's string into runs of equal style in one pass from left to right. ParseRichText
// offers the content of each candidate tag to ApplyTag, which edits a list of open tags and
// reports whether it took the tag. When it did, the text gathered so far becomes a run styled by
// StyleOf, and then the edited list takes over. StripRichText joins the text of those same runs,
// so plain and styled text agree on what counts as a tag.
enum class TagKind { bold, italic, color, size };

// `color` has meaning for the color kind and `size` for the size kind; bold and italic leave both
// at their defaults.
struct OpenTag {
  TagKind kind;
  Color color;
  float size = 0;
};

struct NamedColor {
  const char* name;
  unsigned rgb;
};

constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000}, {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},  {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},    {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff}, {"yellow", 0xffff00},
};

// std::tolower is undefined for negative values other than EOF, and bytes of non-ASCII text can be
// negative where char is signed, hence the cast to unsigned char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strips one pair of double quotes; the length test keeps a lone quote from counting as both ends.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// A plain decimal number ("40", "12.5"), optionally followed by "px"; above 0.
bool ParseSize(std::string_view v, float& out) {
  v = Unquote(v);
  if (v.size() > 2 && EqualsIgnoreCase(v.substr(v.size() - 2), "px")) v = v.substr(0, v.size() - 2);
  if (v.empty()) return false;
  double value = 0, scale = 0;  // scale: 0 before the point, then 0.1, 0.01…
  bool digits = false;
  for (char c : v) {
    // A second point finds `scale` already set and ends in the refusal below, as do signs, spaces
    // and exponents. "12.5" reaches 12, then adds 5 × 0.1.
    if (c == '.' && scale == 0) {
      scale = 0.1;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale *= 0.1;
      }
    } else {
      return false;
    }
  }
  // Refuses "." (no digit), "0", and a digit string so long that the double overflowed to
  // infinity.
  if (!digits || !(value > 0) || !std::isfinite(value)) return false;
  out = static_cast<float>(value);
  return true;
}

// Applies the tag between '<' and '>' to the stack; false when it is not a tag we take.
bool ApplyTag(std::string_view tag, std::vector<OpenTag>& open) {
  if (tag.empty()) return false;
  if (tag.front() == '/') {
    const std::string_view name = tag.substr(1);
    TagKind kind;
    if (EqualsIgnoreCase(name, "b")) {
      kind = TagKind::bold;
    } else if (EqualsIgnoreCase(name, "i")) {
      kind = TagKind::italic;
    } else if (EqualsIgnoreCase(name, "color")) {
      kind = TagKind::color;
    } else if (EqualsIgnoreCase(name, "size")) {
      kind = TagKind::size;
    } else {
      return false;
    }
    // Removes the newest open tag of this kind even when other kinds were opened after it: in
    // "<b><i>x</b>y" the y stays italic.
    for (size_t i = open.size(); i-- > 0;) {
      if (open[i].kind == kind) {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;  // nothing of that kind is open: shown as typed
  }
  if (EqualsIgnoreCase(tag, "b")) {
    open.push_back({TagKind::bold, {}, 0});
    return true;
  }
  if (EqualsIgnoreCase(tag, "i")) {
    open.push_back({TagKind::italic, {}, 0});
    return true;
  }
  // Nothing is trimmed around '=', so "color = red" yields the name "color " and is refused.
  const size_t eq = tag.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view name = tag.substr(0, eq);
  const std::string_view value = tag.substr(eq + 1);
  if (EqualsIgnoreCase(name, "color")) {
    OpenTag t{TagKind::color, {}, 0};
    if (!ParseRichTextColor(value, t.color)) return false;
    open.push_back(t);
    return true;
  }
  if (EqualsIgnoreCase(name, "size")) {
    OpenTag t{TagKind::size, {}, 0};
    if (!ParseSize(value, t.size)) return false;
    open.push_back(t);
    return true;
  }
  return false;
}

// Goes from oldest to newest, so the innermost color or size wins, and closing it brings the outer
// one back.
RichTextRun StyleOf(const std::vector<OpenTag>& open) {
  RichTextRun r;
  for (const OpenTag& t : open) {
    switch (t.kind) {
      case TagKind::bold: r.bold = true; break;
      case TagKind::italic: r.italic = true; break;
      case TagKind::color:
        r.hasColor = true;
        r.color = t.color;
        break;
      case TagKind::size: r.size = t.size; break;
    }
  }
  return r;
}

}  // namespace

// `out` is written only on success; a refused value leaves it as it was.
bool ParseRichTextColor(std::string_view value, Color& out) {
  value = Unquote(value);
  if (value.empty()) return false;
  if (value.front() == '#') {
    const std::string_view hex = value.substr(1);
    int d[8] = {};
    // Stops at the eight slots of `d`; longer strings are refused by the switch on length.
    for (size_t i = 0; i < hex.size() && i < 8; ++i) {
      d[i] = HexDigit(hex[i]);
      if (d[i] < 0) return false;
    }
    auto channel = [](int high, int low) { return static_cast<float>(high * 16 + low) / 255.0f; };
    switch (hex.size()) {
      case 3:
      case 4:  // one digit per channel: #f80 is #ff8800
        out = {channel(d[0], d[0]), channel(d[1], d[1]), channel(d[2], d[2]),
               hex.size() == 4 ? channel(d[3], d[3]) : 1.0f};
        return true;
      case 6:
      case 8:
        out = {channel(d[0], d[1]), channel(d[2], d[3]), channel(d[4], d[5]),
               hex.size() == 8 ? channel(d[6], d[7]) : 1.0f};
        return true;
      default: return false;
    }
  }
  for (const NamedColor& c : kNamedColors) {
    if (EqualsIgnoreCase(value, c.name)) {
      // Unpacks 0xRRGGBB: orange, 0xffa500, gives 1, 165/255 and 0.
      out = {static_cast<float>((c.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((c.rgb >> 8) & 0xff) / 255.0f,
             static_cast<float>(c.rgb & 0xff) / 255.0f, 1.0f};
      return true;
    }
  }
  return false;
}

std::vector<RichTextRun> ParseRichText(std::string_view text) {
  std::vector<RichTextRun> runs;
  std::vector<OpenTag> open;
  std::string pending;
  // Reads `open`, so it must run before a tag changes that list. Empty text makes no run, so
  // "<b></b>" adds nothing.
  auto flush = [&]() {
    if (pending.empty()) return;
    RichTextRun r = StyleOf(open);
    r.text = std::move(pending);
    pending.clear();
    runs.push_back(std::move(r));
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        // A tag never spans another '<': in "a < b <b>c" the first '<' is text.
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.find('<') == std::string_view::npos) {
          // The tag is tried on a copy because the pending text still needs the old list: in
          // "a<b>c" the a must come out plain.
          std::vector<OpenTag> next = open;
          if (ApplyTag(tag, next)) {
            flush();
            open = std::move(next);
            i = close + 1;
            continue;
          }
        }
      }
    }
    // A refused tag gives up just its '<' here; the scan resumes at the next character and can
    // still find a later tag.
    pending += text[i];
    ++i;
  }
  // Emits the text after the last tag; tags never closed apply up to the end.
  flush();
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const RichTextRun& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace egg
