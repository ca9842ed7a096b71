// Fuzz target: the keyboard decoder of the interactive terminal, on any bytes with pauses.
//
// The first byte n puts a pause after every n-th byte that follows (n = 0: none); there is
// always one at the end. Checked: every key is one byte or a NUL and a code; line ends come as
// ENTER and BS and DEL as Backspace; a byte fed outside a sequence is its own key at once; no
// more keys than bytes; nothing pending after a pause; a burst decoded at once gives the keys
// of the same bytes fed one by one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "fuzz_check.h"

namespace {

using durnix::fuzz::check;

void checkKey(const std::string& key) {
  if (key.size() == 2) {
    check(key[0] == '\0', "a two-character key that does not start with NUL");
    return;
  }
  check(key.size() == 1, "a key neither one byte nor a NUL and a code");
  check(key[0] != '\0', "NUL as an ordinary key");
  check(key[0] != '\n', "line feed as a key of its own, not ENTER");
  check(key[0] != '\x7f', "DEL as a key of its own, not Backspace");
}

// The keys a byte fed outside a sequence gives at once.
std::vector<std::string> groundKeys(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return {std::string(durnix::kEnterKey)};
    case '\b':
    case 0x7f:
      return {std::string(durnix::kBackspaceKey)};
    case '\0':
      return {durnix::extendedKey(durnix::KeyCode::ctrlAt)};
    default:
      return {std::string(1, static_cast<char>(byte))};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t every = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  durnix::KeyDecoder decoder;
  std::vector<std::string> keys;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    const bool inSequence = decoder.pending();
    const size_t before = keys.size();
    decoder.feed(byte, keys);
    if (!inSequence && byte != 0x1b) {
      check(keys.size() == before + 1 && std::vector<std::string>{keys.back()} == groundKeys(byte),
            "a byte outside a sequence is not its own key");
    }
    if (every != 0 && (k + 1) % every == 0) {
      decoder.pause(keys);
      check(!decoder.pending(), "a sequence still pending after a pause");
    }
  }
  decoder.pause(keys);
  check(!decoder.pending(), "a sequence still pending after a pause");
  check(keys.size() <= bytes.size(), "more keys than bytes");
  for (const std::string& key : keys) checkKey(key);
  if (every == 0) check(durnix::decodeKeys(bytes) == keys, "a burst decodes otherwise");
  return 0;
}
