#include "cli/ts_json.h"

#include "cli/json_text.h"

namespace vorn::cli {

std::string TsParametersJson(const TTSParams& p) {
  JsonObject o;
  for (const TsField& f : TsBlockFields()) o.Number(f.name, p.*f.member);
  return o.Str();
}

std::string TsFitJson(const TSFitQuality& q) {
  if (!q.valid) return "null";
  JsonObject o;
  o.Number("rms_ohm", q.rms_ohm)
      .Number("rms_percent", q.rms_percent)
      .Number("from_hz", q.from_hz)
      .Number("to_hz", q.to_hz)
      .Bool("refined", q.refined);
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
