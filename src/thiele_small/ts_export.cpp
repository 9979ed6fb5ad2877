#include "thiele_small/ts_export.h"

#include <span>

#include "files/record_io.h"
#include "thiele_small/ts_format.h"

namespace vorn {
namespace {

constexpr const char* kExported[] = {"Fs",
                                     "Fs Added Mass",
                                     "Fs Known Vol",
                                     "Added Mass",
                                     "Known Vol",
                                     "Diameter",
                                     "ZMax",
                                     "ZMax Added Mass",
                                     "ZMax Known Vol",
                                     "Z F1F2",
                                     "Re",
                                     "Rms",
                                     "Qms",
                                     "Qes",
                                     "Qts",
                                     "Cms",
                                     "Mms",
                                     "BL",
                                     "VAS",
                                     "dBSPL",
                                     "L 1kHz",
                                     "L 10kHz",
                                     "CAS",
                                     "RAS",
                                     "MAS",
                                     "RAT",
                                     "SD",
                                     "LCES",
                                     "CMES",
                                     "RES",
                                     "MMD",
                                     "RMT",
                                     "eta",
                                     "Z Min",
                                     "Z AVG"};

void Line(std::string& out, const std::string& name, const std::string& value) {
  out += name;
  if (name.size() < 16) out.append(16 - name.size(), ' ');
  out += value;
  out += '\n';
}

}  // namespace

std::string TsExportText(const TTSParams& p) {
  std::string out;
  Line(out, "MANUFACTURER", p.Manufacturer);
  Line(out, "MODEL", p.Model);
  Line(out, "DATE", p.Date);
  for (const char* name : kExported) {
    const double v = p.*FindTsField(name)->member;
    Line(out, name, std::string(name) == "CAS" ? TsScientific(v, 7) : TsFixed(v, 4));
  }
  return out;
}

void ExportTsText(const TTSParams& p, const std::filesystem::path& path) {
  const std::string text = TsExportText(p);
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
