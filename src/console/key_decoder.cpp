// Keyboard bytes to key texts: the bytes a terminal sends for its keys, decoded one by one.
#include "console/key_decoder.h"

#include <optional>

#include "console/line_editor.h"

namespace durnix {
namespace {

constexpr unsigned char kEscape = 0x1b;
// No key sends longer parameters than "24;16".
constexpr size_t kLongestParameters = 8;

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3f; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2f; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool isPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7e; }

// The numbers of "n;m": at most two, each empty or decimal digits. Empty when the
// parameters take another form.
struct Parameters {
  int first = 0;          // 0 when omitted
  bool modified = false;  // a second number above 1: Shift, Alt, Control or a mix
};
std::optional<Parameters> parse(std::string_view text) {
  Parameters result;
  const size_t semicolon = text.find(';');
  const std::string_view first = text.substr(0, semicolon);
  const std::string_view second =
      semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
  int modifier = 0;
  for (auto [part, value] : {std::pair{first, &result.first}, std::pair{second, &modifier}}) {
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      *value = *value * 10 + (c - '0');
    }
  }
  if (semicolon != std::string_view::npos && second.empty()) return std::nullopt;
  result.modified = modifier > 1;
  return result;
}

// The key named by a final letter of ESC [ or ESC O.
std::optional<KeyCode> letterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return KeyCode::up;
    case 'B':
      return KeyCode::down;
    case 'C':
      return KeyCode::right;
    case 'D':
      return KeyCode::left;
    case 'H':
      return KeyCode::home;
    case 'F':
      return KeyCode::end;
    case 'E':
      return KeyCode::centre;
    case 'Z':
      return KeyCode::shiftTab;
    default:
      return std::nullopt;
  }
}

// The key named by the number of ESC [ n ~ (VT220 and its followers).
std::optional<KeyCode> numberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return KeyCode::home;
    case 2:
      return KeyCode::insert;
    case 3:
      return KeyCode::del;
    case 4:
    case 8:
      return KeyCode::end;
    case 5:
      return KeyCode::pageUp;
    case 6:
      return KeyCode::pageDown;
    case 11:
      return KeyCode::f1;
    case 12:
      return KeyCode::f2;
    case 13:
      return KeyCode::f3;
    case 14:
      return KeyCode::f4;
    case 15:
      return KeyCode::f5;
    case 17:
      return KeyCode::f6;
    case 18:
      return KeyCode::f7;
    case 19:
      return KeyCode::f8;
    case 20:
      return KeyCode::f9;
    case 21:
      return KeyCode::f10;
    case 23:
      return KeyCode::f11;
    case 24:
      return KeyCode::f12;
    default:
      return std::nullopt;
  }
}

// ESC O P..S: F1 to F4 (also ESC [ 1 ; m P..S with a modifier).
std::optional<KeyCode> ss3FunctionKey(unsigned char final) {
  if (final < 'P' || final > 'S') return std::nullopt;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + (final - 'P'));
}

// The character of a key of the numeric keypad in its application mode (ESC O j..y, X).
std::optional<char> keypadCharacter(unsigned char final) {
  if (final >= 'j' && final <= 'y') return "*+,-./0123456789"[final - 'j'];
  if (final == 'X') return '=';
  return std::nullopt;
}

std::string keyOf(KeyCode code, bool modified) {
  return extendedKey(modified ? KeyCode::otherSpecial : code);
}

}  // namespace

void KeyDecoder::feedGround(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == kEscape) {
    state_ = State::escape;
  } else if (byte == '\r' || byte == '\n') {
    keys.emplace_back(kEnterKey);
  } else if (byte == '\b' || byte == 0x7f) {
    keys.emplace_back(kBackspaceKey);
  } else if (byte == 0) {
    keys.push_back(extendedKey(KeyCode::ctrlAt));
  } else {
    keys.emplace_back(1, static_cast<char>(byte));
  }
}

void KeyDecoder::feed(unsigned char byte, std::vector<std::string>& keys) {
  const State state = state_;
  state_ = State::ground;
  auto startSequence = [&](State next) {
    state_ = next;
    parameters_.clear();
    overlong_ = false;
  };
  // A byte that cannot go on the sequence discards it; ESC starts the next one, any other
  // byte is read on its own.
  auto breakSequence = [&] {
    if (byte == kEscape) {
      state_ = State::escape;
    } else {
      feedGround(byte, keys);
    }
  };
  auto addParameter = [&] {
    state_ = state;
    if (parameters_.size() < kLongestParameters) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      overlong_ = true;
    }
  };
  switch (state) {
    case State::ground:
      feedGround(byte, keys);
      break;
    case State::escape:
      if (byte == '[') {
        startSequence(State::csi);
      } else if (byte == 'O') {
        startSequence(State::ss3);
      } else if (byte == kEscape) {
        keys.emplace_back(kEscapeKey);
        state_ = State::escape;
      } else if (!isPrintable(byte)) {
        keys.emplace_back(kEscapeKey);
        feedGround(byte, keys);
      }
      // ESC and a printable character: an Alt-modified key, discarded.
      break;
    case State::csi:
      if (byte == '[' && parameters_.empty() && !overlong_) {
        state_ = State::linuxFunction;
      } else if (isParameter(byte) || (isIntermediate(byte) && byte != '$')) {
        addParameter();  // an intermediate byte makes the parameters unreadable: discarded
      } else if (isFinal(byte) || byte == '$') {
        finishCsi(byte, keys);
      } else {
        breakSequence();
      }
      break;
    case State::ss3:
      if (isParameter(byte)) {
        addParameter();
      } else if (isFinal(byte)) {
        finishSs3(byte, keys);
      } else {
        breakSequence();
      }
      break;
    case State::linuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        keys.push_back(
            extendedKey(static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + (byte - 'A'))));
      } else if (!isPrintable(byte)) {
        breakSequence();
      }
      break;
  }
}

// ESC [ parameters final. '$', '^' and '@' end the numbered keys of rxvt with Shift, Control
// or both.
void KeyDecoder::finishCsi(unsigned char final, std::vector<std::string>& keys) {
  const std::optional<Parameters> parameters = parse(parameters_);
  if (overlong_ || !parameters) return;
  if (const std::optional<KeyCode> code = letterKey(final)) {
    if (parameters->first <= 1) keys.push_back(keyOf(*code, parameters->modified));
  } else if (const std::optional<KeyCode> function = ss3FunctionKey(final)) {
    if (parameters->first == 1 && parameters->modified) keys.push_back(keyOf(*function, true));
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (const std::optional<KeyCode> numbered = numberedKey(parameters->first)) {
      keys.push_back(keyOf(*numbered, parameters->modified || final != '~'));
    }
  }
}

// ESC O final, with a modifier in the parameters of some older terminals (ESC O 5 A).
void KeyDecoder::finishSs3(unsigned char final, std::vector<std::string>& keys) {
  if (overlong_) return;
  const bool modified = !parameters_.empty();
  if (const std::optional<KeyCode> code = letterKey(final)) {
    if (final != 'Z') keys.push_back(keyOf(*code, modified));
  } else if (const std::optional<KeyCode> function = ss3FunctionKey(final)) {
    keys.push_back(keyOf(*function, modified));
  } else if (modified) {
    return;
  } else if (final == 'M') {
    keys.emplace_back(kEnterKey);
  } else if (const std::optional<char> c = keypadCharacter(final)) {
    keys.emplace_back(1, *c);
  }
}

void KeyDecoder::pause(std::vector<std::string>& keys) {
  if (state_ == State::escape) keys.emplace_back(kEscapeKey);
  state_ = State::ground;
}

std::vector<std::string> decodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c), keys);
  decoder.pause(keys);
  return keys;
}

}  // namespace durnix
