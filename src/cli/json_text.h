#pragma once
// The JSON that vorn-cli prints: one object at a time, members in the order they are added.

#include <string>

namespace vorn::cli {

// A JSON string literal of `s` (quotes and backslashes escaped, control characters as \u).
std::string JsonString(const std::string& s);
// A JSON number with 9 significant digits; null for NaN and infinities.
std::string JsonNumber(double v);

class JsonObject {
 public:
  JsonObject& Text(const std::string& key, const std::string& value);
  JsonObject& Number(const std::string& key, double value);
  JsonObject& Bool(const std::string& key, bool value);
  // A member whose value is already JSON (a nested object).
  JsonObject& Raw(const std::string& key, const std::string& json);
  std::string Str() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

}  // namespace vorn::cli
