// Keyboard bytes to key texts: the bytes a terminal sends for its keys, decoded one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace durnix {

// Turns the bytes read from a terminal into key texts (terminal.h, line_editor.h), whatever
// the terminal description says: the common forms of the function, cursor and editing keys
// are decoded, so that a terminal that sends another form than its description names (tmux
// sends Home as ESC [ 1 ~) still edits.
//
// - ESC [ and ESC O sequences: the cursor keys (A B C D), Home (H, 1 ~, 7 ~), End (F, 4 ~,
//   8 ~), Insert (2 ~), Delete (3 ~), Page Up and Down (5 ~, 6 ~), the keypad centre (E),
//   Shift-Tab (Z), F1 to F12 (ESC O P..S, 11 ~ .. 24 ~, and ESC [ [ A..E of the Linux
//   console), and in the application keypad mode its digits, signs and ENTER. The same keys
//   with a modifier (ESC [ 1 ; 5 C) are the other special key: still a key, matching no
//   option.
// - Any other sequence (a mouse report, a pasted-text mark, an Alt-modified character) is
//   discarded whole: none of its bytes is typed. So are the terminal's own reports: the
//   old-style mouse report ESC [ M and its three bytes, and the control strings (OSC ESC ],
//   DCS ESC P, and SOS, PM and APC: ESC X, ESC ^, ESC _) up to their end, BEL or ESC \ (a
//   terminal's answer to a colour query is one), or CAN or SUB, which cancel them.
// - Carriage return and line feed are ENTER, BS and DEL Backspace, NUL Ctrl-@; every other
//   byte is a key of its own.
// - ESC alone is the Escape key once no byte has followed it for a while (pause()); a pause
//   also ends an unfinished sequence or control string, so that a string begun by hand
//   (Alt-]) cannot swallow the keys typed after it.
class KeyDecoder {
 public:
  // Feeds one byte; appends every key it completes to `keys`.
  void feed(unsigned char byte, std::vector<std::string>& keys);
  // No byte has followed for a while: a lone ESC is the Escape key, an unfinished sequence
  // is discarded.
  void pause(std::vector<std::string>& keys);
  // True while the bytes fed since the last key may still become a sequence.
  bool pending() const { return state_ != State::ground; }

 private:
  enum class State {
    ground,
    escape,
    csi,
    ss3,
    linuxFunction,
    mouse,         // the three bytes of an old-style mouse report
    string,        // a control string, up to its end
    stringEscape,  // ESC inside a control string: ESC \ ends it
  };

  // One function for each state: the byte that follows what has been fed so far.
  void feedGround(unsigned char byte, std::vector<std::string>& keys);
  void feedEscape(unsigned char byte, std::vector<std::string>& keys);
  void feedCsi(unsigned char byte, std::vector<std::string>& keys);
  void feedSs3(unsigned char byte, std::vector<std::string>& keys);
  void feedLinuxFunction(unsigned char byte, std::vector<std::string>& keys);
  void feedMouse();
  void feedString(unsigned char byte);
  void feedStringEscape(unsigned char byte, std::vector<std::string>& keys);
  void startSequence(State state);
  void addParameter(State state, unsigned char byte);
  void breakSequence(unsigned char byte, std::vector<std::string>& keys);
  void finishCsi(unsigned char final, std::vector<std::string>& keys);
  void finishSs3(unsigned char final, std::vector<std::string>& keys);

  State state_ = State::ground;
  std::string parameters_;  // the parameter bytes of the sequence being read
  bool overlong_ = false;   // more parameter bytes than any key sends: discarded at its end
  int mouseBytesLeft_ = 0;  // of an old-style mouse report
};

// Decodes a burst of bytes followed by a pause: every key they hold.
std::vector<std::string> decodeKeys(std::string_view bytes);

}  // namespace durnix
