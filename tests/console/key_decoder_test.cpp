// Keyboard bytes to key texts: the forms terminals send for their keys, sequences that are
// not keys, and ESC alone.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_editor.h"

namespace durnix {
namespace {

using Keys = std::vector<std::string>;

// The key texts the decoder must deliver, built once for the tables below. The spellings a
// terminal may send for one key end in the same text, so a reader of keys such as the line editor
// has one text to compare for Home, not four.
const std::string kHome = extendedKey(KeyCode::home);
const std::string kEnd = extendedKey(KeyCode::end);
const std::string kInsert = extendedKey(KeyCode::insert);
const std::string kDelete = extendedKey(KeyCode::del);
const std::string kUp = extendedKey(KeyCode::up);
const std::string kDown = extendedKey(KeyCode::down);
const std::string kLeft = extendedKey(KeyCode::left);
const std::string kRight = extendedKey(KeyCode::right);
const std::string kOther = extendedKey(KeyCode::otherSpecial);
const std::string kEnter(kEnterKey);
const std::string kEscape(kEscapeKey);

// The whole list is compared, not just its first entry, so a byte left over from a sequence shows
// up as an extra key and fails the row. The rows with several sequences also check that one ends
// exactly where the next begins.
TEST(DecodeKeys, EditingAndCursorKeysInEveryCommonForm) {
  struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"Home, ESC [ H", "\x1b[H", {kHome}},
      {"Home, ESC O H", "\x1bOH", {kHome}},
      {"Home, ESC [ 1 ~", "\x1b[1~", {kHome}},
      {"Home, ESC [ 7 ~", "\x1b[7~", {kHome}},
      {"End, ESC [ F", "\x1b[F", {kEnd}},
      {"End, ESC O F", "\x1bOF", {kEnd}},
      {"End, ESC [ 4 ~", "\x1b[4~", {kEnd}},
      {"End, ESC [ 8 ~", "\x1b[8~", {kEnd}},
      {"Insert", "\x1b[2~", {kInsert}},
      {"Delete", "\x1b[3~", {kDelete}},
      {"Page Up and Down",
       "\x1b[5~\x1b[6~",
       {extendedKey(KeyCode::pageUp), extendedKey(KeyCode::pageDown)}},
      {"cursor keys, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"cursor keys, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
      {"cursor key with the default parameter", "\x1b[1D", {kLeft}},
      {"keypad centre", "\x1b[E", {extendedKey(KeyCode::centre)}},
      {"Shift-Tab", "\x1b[Z", {extendedKey(KeyCode::shiftTab)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), c.keys);
  }
}

// The numbered forms have gaps, so a code cannot be found by adding a fixed offset: F5 is 15 but
// F6 is 17, and F10 is 21 but F11 is 23. In the Linux console form a second [ comes before the
// letter, so ESC [ [ E must give F5 although ESC [ E is the keypad centre.
TEST(DecodeKeys, FunctionKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    KeyCode code;
  } cases[] = {
      {"F1, ESC O P", "\x1bOP", KeyCode::f1},
      {"F4, ESC O S", "\x1bOS", KeyCode::f4},
      {"F1, ESC [ 11 ~", "\x1b[11~", KeyCode::f1},
      {"F5", "\x1b[15~", KeyCode::f5},
      {"F6", "\x1b[17~", KeyCode::f6},
      {"F10", "\x1b[21~", KeyCode::f10},
      {"F11", "\x1b[23~", KeyCode::f11},
      {"F12", "\x1b[24~", KeyCode::f12},
      {"F1, Linux console", "\x1b[[A", KeyCode::f1},
      {"F5, Linux console", "\x1b[[E", KeyCode::f5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), Keys{extendedKey(c.code)});
  }
}

// A key with Shift, Alt or Control is still a key (it answers "any key"), but it edits
// nothing and matches no option.
TEST(DecodeKeys, ModifiedKeysAreTheOtherSpecialKey) {
  // The modifier sits in one of three places: in a second parameter (ESC [ 1 ; 5 C), between O and
  // the letter (ESC O 5 A), or in the last byte, where $, ^ or @ replaces the ~ (ESC [ 3 ^).
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Control-Right", "\x1b[1;5C"},
      {"Shift-Home", "\x1b[1;2H"},
      {"Control-Delete", "\x1b[3;5~"},
      {"Shift-F1, xterm", "\x1b[1;2P"},
      {"Shift-F5", "\x1b[15;2~"},
      {"Control-Up, old xterm", "\x1bO5A"},
      {"Shift-Home, rxvt", "\x1b[7$"},
      {"Control-Delete, rxvt", "\x1b[3^"},
      {"Control-Shift-End, rxvt", "\x1b[8@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), Keys{kOther});
  }
  // The parameter is 1 plus the sum of Shift 1, Alt 2 and Control 4. So 5 is Control and 2 is
  // Shift, while 1 means that nothing is held and the key must stay the plain Right.
  EXPECT_EQ(decodeKeys("\x1b[1;1C"), Keys{kRight}) << "modifier 1 is no modifier";
}

// Nothing of a sequence that names no key is typed, and the keys around it are kept.
TEST(DecodeKeys, OtherSequencesAreDiscardedWhole) {
  // An old-style mouse report is ESC [ M and three more bytes, whatever their values. Those bytes
  // must be counted and not interpreted, or the row with 7F, CR and ESC would give a Backspace and
  // an ENTER.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"pasted-text marks", "\x1b[200~\x1b[201~"},
      {"focus in and out", "\x1b[I\x1b[O"},
      {"an SGR mouse report", "\x1b[<0;12;5M"},
      {"an old-style mouse report", "\x1b[M !!"},
      {"an old-style mouse report with bytes that would be keys", "\x1b[M\x7f\r\x1b"},
      {"a colour answer (OSC ended by BEL)", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"a colour answer (OSC ended by ESC \\)", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
      {"a DCS answer", "\x1bP1$r0m\x1b\\"},
      {"an APC string", "\x1b_Gi=1;OK\x1b\\"},
      {"a control string cancelled by CAN", "\x1b]2;title\x18"},
      {"a cursor position report", "\x1b[12;40R"},
      {"an unknown numbered key", "\x1b[99~"},
      {"a private parameter", "\x1b[?1~"},
      {"an intermediate byte", "\x1b[1 q"},
      {"three parameters", "\x1b[27;5;13~"},
      {"an overlong sequence", "\x1b[1111111111111111111111111~"},
      {"Alt-x",
       "\x1b"
       "x"},
      {"an unknown ESC O key", "\x1bOz"},
      {"an unknown Linux console key", "\x1b[[Z"},
      {"a keypad key with a modifier", "\x1bO5p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "a" shows that earlier keys survive, the "b" that the decoder is ready again straight
    // after the sequence. If only two bytes of the mouse report 7F CR ESC were taken, the ESC
    // would join the "b" as Alt-b and the "b" would be lost. The parentheses keep the macro from
    // splitting its argument at the comma.
    EXPECT_EQ(decodeKeys("a" + c.bytes + "b"), (Keys{"a", "b"}));
  }
}

TEST(DecodeKeys, OrdinaryBytes) {
  struct Case {
    const char* name;
    // A std::string and not a C string, because the NUL row needs a byte at which a C string would
    // end.
    std::string bytes;
    // CR and LF are not paired, so "\r\n" is two ENTERs. The application keypad sends each
    // character's code plus 0x40 as its letter: p is 0x70 and gives "0" (0x30), n is 0x6E and
    // gives "." (0x2E), M is 0x4D and gives CR.
    Keys keys;
  } cases[] = {
      {"text", "1.5,P", {"1", ".", "5", ",", "P"}},
      {"carriage return and line feed are ENTER", "\r\n", {kEnter, kEnter}},
      {"BS and DEL are Backspace", "\b\x7f", {"\b", "\b"}},
      {"NUL is Ctrl-@", std::string(1, '\0'), {extendedKey(KeyCode::ctrlAt)}},
      {"other control bytes are keys", "\t\x01", {"\t", "\x01"}},
      {"bytes above 127 are keys", "\xc3\xa9", {"\xc3", "\xa9"}},
      {"keypad in the application mode",
       "\x1bOp\x1bOy\x1bOn\x1bOm\x1bOk\x1bOM",
       {"0", "9", ".", "-", "+", kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), c.keys);
  }
}

// ESC alone is the Escape key once nothing follows it; a byte that cannot go on a sequence
// ends it and is read on its own.
TEST(KeyDecoder, EscapeAloneAndInterruptedSequences) {
  // These rows rely on decodeKeys treating the end of its bytes as a pause. What follows ESC
  // decides its fate: a control byte or one above 127 leaves Escape as a key of its own, but once
  // [ or O has followed, a broken sequence is dropped without an Escape.
  struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"ESC then a pause", "\x1b", {kEscape}},
      {"ESC [ then a pause: Alt-[, discarded", "\x1b[", {}},
      {"ESC O then a pause: Alt-O, discarded", "\x1bO", {}},
      {"ESC [ 1 then a pause", "\x1b[1", {}},
      {"ESC ESC: the first is Escape", "\x1b\x1b[D", {kEscape, kLeft}},
      {"ESC then ENTER", "\x1b\r", {kEscape, kEnter}},
      {"ESC then a byte above 127", "\x1b\xe9", {kEscape, "\xe9"}},
      {"a sequence broken by ENTER", "\x1b[1\r", {kEnter}},
      {"a sequence broken by ESC", "\x1b[1\x1b[F", {kEnd}},
      {"an ESC O key broken by Backspace", "\x1bO\x7f", {"\b"}},
      {"a Linux console key broken by ENTER", "\x1b[[\r", {kEnter}},
      {"a control string then a pause: its text is not typed", "\x1b]11;rgb:00", {}},
      {"a control string ended by another sequence", "\x1b]0;x\x1b[D", {kLeft}},
      {"ENTER inside a control string is part of it", "\x1bPq\r#\x1b\\\r", {kEnter}},
      {"a mouse report then a pause", "\x1b[M ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), c.keys);
  }
}

// Fed byte by byte, the decoder tells when it waits for more of a sequence; only a pause
// makes the lone ESC a key.
TEST(KeyDecoder, PendingUntilTheSequenceEnds) {
  KeyDecoder decoder;
  Keys keys;
  EXPECT_FALSE(decoder.pending());
  // Looping over a std::string leaves out the closing NUL, which a loop over the literal itself
  // would feed as a fourth byte.
  for (char c : std::string("\x1b[1")) {
    // Plain char may be signed, and a byte above 127 would then turn negative when widened.
    decoder.feed(static_cast<unsigned char>(c), keys);
    EXPECT_TRUE(decoder.pending());
  }
  decoder.feed('~', keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(keys, Keys{kHome});

  // The decoder does not empty the list itself, as the last check shows, so the Home key must go
  // before the list can be expected empty.
  keys.clear();
  decoder.feed(0x1b, keys);
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(keys.empty()) << "no key before the pause";
  // The decoder keeps no time: its caller says when a pause has passed, so this test needs no
  // waiting.
  decoder.pause(keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(keys, Keys{kEscape});
  decoder.pause(keys);
  EXPECT_EQ(keys, Keys{kEscape}) << "a pause without a pending byte gives nothing";
}

}  // namespace
}  // namespace durnix
