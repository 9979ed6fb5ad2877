/*
 * Turns T&S parameter blocks into JSON text. TsBlockJson nests the output of TsParametersJson and
 * TsFitJson through Raw, so those two must return finished JSON, not quoted strings.
 */
#include "cli/ts_json.h"

#include "cli/json_text.h"

namespace vorn::cli {

std::string TsParametersJson(const TTSParams& p) {
  JsonObject o;
  // Each TsBlockFields entry pairs a report name with a pointer to a float member, so the key
  // order follows that list.
  for (const TsField& f : TsBlockFields()) o.Number(f.name, p.*f.member);
  return o.Str();
}

std::string TsFitJson(const TSFitQuality& q) {
  // An invalid fit gives the bare literal null, which Raw then inserts unquoted.
  if (!q.Valid) return "null";
  JsonObject o;
  o.Number("rms_ohm", q.RmsOhm)
      .Number("rms_percent", q.RmsPercent)
      .Number("from_hz", q.FromHz)
      .Number("to_hz", q.ToHz)
      .Bool("refined", q.Refined);
  return o.Str();
}

std::string TsBlockJson(const TTSParams& p) {
  JsonObject o;
  o.Text("manufacturer", p.Manufacturer)
      .Text("model", p.Model)
      .Text("date", p.Date)
      .Raw("parameters", TsParametersJson(p))
      .Raw("fit", TsFitJson(p.Fit));
  return o.Str();
}

}  // namespace vorn::cli
