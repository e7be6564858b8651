#include "frame/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "frame/text.h"

namespace zelto {

namespace {

// Escape sequences are written through here: flushed at once, so that colour
// changes and cursor moves stay in order with the text around them.
void WriteEscape(Console& console, const std::string& sequence) {
  if (!console.escapes || console.out == nullptr) return;
  std::fputs(sequence.c_str(), console.out);
  std::fflush(console.out);
}

// UTF-8 forms of the 256 code page 437 bytes, built once with iconv.
const std::array<std::string, 256>& Utf8Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    iconv_t cd = iconv_open("UTF-8", "CP437");
    for (std::size_t b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char outBuffer[8] = {};
      char* inPtr = &in;
      char* outPtr = outBuffer;
      std::size_t inLeft = 1, outLeft = sizeof outBuffer;
      if (b < 128 || cd == reinterpret_cast<iconv_t>(-1) ||
          iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        t[b] = std::string(1, in);
      } else {
        t[b] = std::string(outBuffer, outPtr);
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return t;
  }();
  return table;
}

// ASCII stand-ins for the code page 437 bytes 128-255, for a console whose
// character set is not UTF-8 (a cron mail, LANG unset): letters lose their
// accents (umlauts and sharp s take their two-letter forms), single box lines
// become "-", "|" and "+", double horizontal lines "=", and blocks and shades
// "#".
// clang-format off
constexpr std::array<const char*, 128> kAsciiHigh = {
    // 0x80
    "C", "ue", "e", "a", "ae", "a", "a", "c", "e", "e", "e", "i", "i", "i", "Ae", "A",
    // 0x90
    "E", "ae", "AE", "o", "oe", "o", "u", "u", "y", "Oe", "Ue", "c", "L", "Y", "Pt", "f",
    // 0xA0
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>",
    // 0xB0
    "#", "#", "#", "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",
    // 0xC0
    "+", "+", "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "=", "+", "+",
    // 0xD0
    "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "#", "#", "#", "#", "#",
    // 0xE0
    "a", "ss", "G", "pi", "S", "s", "u", "t", "F", "Th", "O", "d", "oo", "f", "e", "n",
    // 0xF0
    "=", "+/-", ">=", "<=", "(", ")", "/", "~", "o", ".", ".", "v", "n", "2", "#", " ",
};
// clang-format on

}  // namespace

void Diagnose(Console& console, std::string_view what, std::string_view reason) {
  std::string line = "zelto: ";
  line.append(EscapeControlBytes(what));
  if (!reason.empty()) line.append(": ").append(EscapeControlBytes(reason));
  line += '\n';
  if (console.out != nullptr) std::fflush(console.out);
  std::fwrite(line.data(), 1, line.size(), console.err);
  std::fflush(console.err);
}

Console DetectConsole() {
  Console console;
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  console.escapes =
      isatty(fileno(stdout)) && !(noColor && *noColor) && !(term && std::strcmp(term, "dumb") == 0);
  std::setlocale(LC_CTYPE, "");
  console.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return console;
}

std::string Cp437ToUtf8(std::string_view text) {
  const auto& table = Utf8Table();
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += table[static_cast<unsigned char>(c)];
  return out;
}

std::string Cp437ToAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 128) {
      out += c;
    } else {
      out += kAsciiHigh[b - 128];
    }
  }
  return out;
}

void Print(Console& console, std::string_view text) {
  if (console.out == nullptr) return;
  // The texts end their lines with LF; any other control byte can only have
  // come with a name, and is shown, never sent to the terminal.
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t newline = std::min(text.find('\n', from), text.size());
    shown += EscapeControlBytes(text.substr(from, newline - from));
    if (newline < text.size()) shown += '\n';
    from = newline + 1;
  }
  const std::string converted = console.utf8 ? Cp437ToUtf8(shown) : Cp437ToAscii(shown);
  std::fwrite(converted.data(), 1, converted.size(), console.out);
}

void SetColor(Console& console, int foreground, int background) {
  static constexpr int kForeground[8] = {30, 34, 32, 36, 31, 35, 33, 37};
  static constexpr int kBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  int intensity = 0, fg = 37;
  if (foreground >= 0 && foreground <= 15) {
    intensity = foreground >= 8 ? 1 : 0;
    fg = kForeground[foreground & 7];
  }
  const int bg = background >= 0 && background <= 7 ? kBackground[background] : background;
  WriteEscape(console, Format("\033[%i;%i;%im", intensity, fg, bg));
}

void MoveCursor(Console& console, int row, int column) {
  // Without escape sequences, a move to the start of a later row of the
  // title screen is a line end, so that the text reads the same.
  if (!console.escapes) {
    if (column == 1 && row > 1 && console.out != nullptr) std::fputc('\n', console.out);
    return;
  }
  WriteEscape(console,
              Format("\033[%u;%uH", static_cast<unsigned>(row), static_cast<unsigned>(column)));
}

void ClearScreen(Console& console) { WriteEscape(console, "\033[2J"); }

std::string RepeatChar(int count, char c) {
  return Repeat(std::string_view(&c, 1), count > 1024 ? 1024 : count);
}

std::string Blanks(int count) { return RepeatChar(count, ' '); }

}  // namespace zelto
