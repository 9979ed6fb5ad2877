/*
 * Builds the JSON text that vorn-cli prints, from string and number values and from JsonObject.
 * JsonObject appends "key": value members to one body string in call order and adds the braces
 * only when Str is called, so an object nests in another as Raw text.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstdio>

namespace vorn::cli {

std::string JsonString(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

JsonObject& JsonObject::Raw(const std::string& key, const std::string& json) {
  // A comma goes before every member but the first, so an object with no members prints as {}.
  if (!body_.empty()) body_ += ", ";
  body_ += JsonString(key) + ": " + json;
  return *this;
}

JsonObject& JsonObject::Text(const std::string& key, const std::string& value) {
  return Raw(key, JsonString(value));
}

JsonObject& JsonObject::Number(const std::string& key, double value) {
  return Raw(key, JsonNumber(value));
}

JsonObject& JsonObject::Bool(const std::string& key, bool value) {
  return Raw(key, value ? "true" : "false");
}

}  // namespace vorn::cli
