// Keyboard bytes to key texts: the bytes a terminal sends for its keys, decoded one by one.
#include "console/key_decoder.h"

#include <optional>

#include "console/line_editor.h"

namespace durnix {
namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1a;
// The bytes after ESC that open a control string: DCS, SOS, OSC, PM and APC.
bool opensControlString(unsigned char byte) {
  return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_';
}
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

template <typename Name>
struct NamedKey {
  Name name;
  KeyCode code;
};

template <typename Name, size_t size>
std::optional<KeyCode> lookUp(const NamedKey<Name> (&table)[size], Name name) {
  for (const NamedKey<Name>& key : table) {
    if (key.name == name) return key.code;
  }
  return std::nullopt;
}

// The keys named by a final letter of ESC [ or ESC O.
constexpr NamedKey<unsigned char> kLetterKeys[] = {
    {'A', KeyCode::up},   {'B', KeyCode::down}, {'C', KeyCode::right},  {'D', KeyCode::left},
    {'H', KeyCode::home}, {'F', KeyCode::end},  {'E', KeyCode::centre}, {'Z', KeyCode::shiftTab},
};

// The keys named by the number of ESC [ n ~ (VT220 and its followers; 7 and 8 of rxvt).
constexpr NamedKey<int> kNumberedKeys[] = {
    {1, KeyCode::home}, {7, KeyCode::home}, {2, KeyCode::insert}, {3, KeyCode::del},
    {4, KeyCode::end},  {8, KeyCode::end},  {5, KeyCode::pageUp}, {6, KeyCode::pageDown},
    {11, KeyCode::f1},  {12, KeyCode::f2},  {13, KeyCode::f3},    {14, KeyCode::f4},
    {15, KeyCode::f5},  {17, KeyCode::f6},  {18, KeyCode::f7},    {19, KeyCode::f8},
    {20, KeyCode::f9},  {21, KeyCode::f10}, {23, KeyCode::f11},   {24, KeyCode::f12},
};

std::optional<KeyCode> letterKey(unsigned char final) { return lookUp(kLetterKeys, final); }
std::optional<KeyCode> numberedKey(int number) { return lookUp(kNumberedKeys, number); }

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
  switch (state) {
    case State::ground:
      feedGround(byte, keys);
      break;
    case State::escape:
      feedEscape(byte, keys);
      break;
    case State::csi:
      feedCsi(byte, keys);
      break;
    case State::ss3:
      feedSs3(byte, keys);
      break;
    case State::linuxFunction:
      feedLinuxFunction(byte, keys);
      break;
    case State::mouse:
      feedMouse();
      break;
    case State::string:
      feedString(byte);
      break;
    case State::stringEscape:
      feedStringEscape(byte, keys);
      break;
  }
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  parameters_.clear();
  overlong_ = false;
}

void KeyDecoder::addParameter(State state, unsigned char byte) {
  state_ = state;
  if (parameters_.size() < kLongestParameters) {
    parameters_.push_back(static_cast<char>(byte));
  } else {
    overlong_ = true;
  }
}

// A byte that cannot go on the sequence discards it; ESC starts the next one, any other byte
// is read on its own.
void KeyDecoder::breakSequence(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == kEscape) {
    state_ = State::escape;
  } else {
    feedGround(byte, keys);
  }
}

void KeyDecoder::feedEscape(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == '[') {
    startSequence(State::csi);
  } else if (byte == 'O') {
    startSequence(State::ss3);
  } else if (opensControlString(byte)) {
    state_ = State::string;
  } else if (byte == kEscape) {
    keys.emplace_back(kEscapeKey);
    state_ = State::escape;
  } else if (!isPrintable(byte)) {
    keys.emplace_back(kEscapeKey);
    feedGround(byte, keys);
  }
  // ESC and a printable character: an Alt-modified key, discarded.
}

void KeyDecoder::feedCsi(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == '[' && parameters_.empty() && !overlong_) {
    state_ = State::linuxFunction;
  } else if (isParameter(byte) || (isIntermediate(byte) && byte != '$')) {
    // An intermediate byte makes the parameters unreadable: the sequence is discarded.
    addParameter(State::csi, byte);
  } else if (byte == 'M' && parameters_.empty() && !overlong_) {
    state_ = State::mouse;  // an old-style mouse report: three bytes follow
    mouseBytesLeft_ = 3;
  } else if (isFinal(byte) || byte == '$') {
    finishCsi(byte, keys);
  } else {
    breakSequence(byte, keys);
  }
}

void KeyDecoder::feedSs3(unsigned char byte, std::vector<std::string>& keys) {
  if (isParameter(byte)) {
    addParameter(State::ss3, byte);
  } else if (isFinal(byte)) {
    finishSs3(byte, keys);
  } else {
    breakSequence(byte, keys);
  }
}

// The three bytes of ESC [ M, any values: the button and the position, each offset by 32.
void KeyDecoder::feedMouse() {
  if (--mouseBytesLeft_ > 0) state_ = State::mouse;
}

// A control string's text is discarded up to BEL or ESC \; CAN and SUB cancel it.
void KeyDecoder::feedString(unsigned char byte) {
  if (byte == kBell || byte == kCancel || byte == kSubstitute) return;
  state_ = byte == kEscape ? State::stringEscape : State::string;
}

// ESC \ ends the string; ESC and any other byte ends it too and starts a sequence of its own.
void KeyDecoder::feedStringEscape(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == '\\') return;
  feedEscape(byte, keys);
}

// ESC [ [ A..E: F1 to F5 of the Linux console.
void KeyDecoder::feedLinuxFunction(unsigned char byte, std::vector<std::string>& keys) {
  if (byte >= 'A' && byte <= 'E') {
    keys.push_back(extendedKey(static_cast<KeyCode>(static_cast<int>(KeyCode::f1) + (byte - 'A'))));
  } else if (!isPrintable(byte)) {
    breakSequence(byte, keys);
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
