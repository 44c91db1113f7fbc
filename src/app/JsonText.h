#pragma once
// Compact JSON text of dump values, byte for byte what DumpJson::dump() gives, written into one buffer
// that is kept from call to call: once the buffer has grown to the longest text, writing costs no
// allocation (dump() makes a new string every time).

#include <memory>
#include <string>
#include <string_view>

#include "app/DumpArena.h"

class JsonText {
 public:
  /// `reserve`: bytes the buffer holds from the start.
  explicit JsonText(size_t reserve);
  /// The text of `value`, valid until the next call.
  std::string_view Of(const DumpJson& value);

 private:
  std::string text_;
  nlohmann::detail::serializer<DumpJson> serializer_;
};
