#include "frame/fido_address.h"

#include <algorithm>

namespace zelto {

namespace {

// Reads one part of the address from the start of text, up to its first
// non-digit, and drops it from text; false without a digit or beyond the
// limit (a long run of digits stops counting once it is over).
bool TakeAddressPart(std::string_view& text, int& part) {
  std::size_t i = 0;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(10 * value + (text[i] - '0'), kAddressPartLimit + 1);
  }
  if (i == 0 || value > kAddressPartLimit) return false;
  part = value;
  text.remove_prefix(i);
  return true;
}

// Drops the separator c from the start of text; false when another byte is there.
bool TakeSeparator(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool IsNetworkName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

}  // namespace

std::optional<FidoAddress> ParseFidoAddress(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at != std::string_view::npos) {
    if (!IsNetworkName(text.substr(at + 1))) return std::nullopt;
    text = text.substr(0, at);
  }
  FidoAddress address;
  if (!TakeAddressPart(text, address.zone) || !TakeSeparator(text, ':') ||
      !TakeAddressPart(text, address.net) || !TakeSeparator(text, '/') ||
      !TakeAddressPart(text, address.node)) {
    return std::nullopt;
  }
  if (!text.empty() && !(TakeSeparator(text, '.') && TakeAddressPart(text, address.point))) {
    return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

}  // namespace zelto
