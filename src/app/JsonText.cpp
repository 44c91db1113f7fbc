#include "app/JsonText.h"

namespace {

nlohmann::detail::output_adapter_t<char> Into(std::string& text) {
  return std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text);
}

}  // namespace

JsonText::JsonText(size_t reserve) : serializer_(Into(text_), ' ') { text_.reserve(reserve); }

std::string_view JsonText::Of(const DumpJson& value) {
  text_.clear();
  // As dump() with its defaults: no indent, UTF-8 kept as it is, invalid UTF-8 refused.
  serializer_.dump(value, false, false, 0);
  return text_;
}
