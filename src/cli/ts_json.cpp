#include "cli/ts_json.h"

#include "cli/json_out.h"

namespace vorn::cli {

std::string TsParametersJson(const TTSParams& p) {
  std::string o = "{";
  for (const TsField& f : TsBlockFields()) {
    if (o.size() > 1) o += ", ";
    o += JsonText(f.name) + ": " + JsonNumber(p.*f.member);
  }
  return o + "}";
}

std::string TsFitJson(const TSFitQuality& q) {
  if (!q.valid) return "null";
  return "{\"rms_ohm\": " + JsonNumber(q.rms_ohm) +
         ", \"rms_percent\": " + JsonNumber(q.rms_percent) +
         ", \"from_hz\": " + JsonNumber(q.from_hz) + ", \"to_hz\": " + JsonNumber(q.to_hz) +
         ", \"refined\": " + (q.refined ? "true" : "false") + "}";
}

std::string TsBlockJson(const TTSParams& p) {
  return "{\"manufacturer\": " + JsonText(p.Manufacturer) + ", \"model\": " + JsonText(p.Model) +
         ", \"date\": " + JsonText(p.Date) + ", \"parameters\": " + TsParametersJson(p) +
         ", \"fit\": " + TsFitJson(p.Fit) + "}";
}

}  // namespace vorn::cli
