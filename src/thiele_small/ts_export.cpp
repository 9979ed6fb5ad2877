/*
 * Writes a parameter block as text. The three text fields come first, then every float field in
 * the order of TsBlockFields except f1 and f2. CAS goes through TsScientific, every other value
 * through TsFixed.
 */
#include "thiele_small/ts_export.h"

#include <span>

#include "files/record_io.h"
#include "thiele_small/ts_format.h"

namespace vorn {
namespace {

void Line(std::string& out, const std::string& name, const std::string& value) {
  out += name;
  // Names of 16 characters or more get no padding, so their value follows directly.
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
  // Every float of the block in its order, but the -3 dB points.
  for (const TsField& f : TsBlockFields()) {
    const std::string name = f.name;
    if (name == "f1" || name == "f2") continue;
    const double v = p.*f.member;
    Line(out, name, name == "CAS" ? TsScientific(v, 7) : TsFixed(v, 4));
  }
  return out;
}

void ExportTsText(const TTSParams& p, const std::filesystem::path& path) {
  const std::string text = TsExportText(p);
  // The text's bytes are written as they are, without any conversion.
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
