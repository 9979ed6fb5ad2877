/*
 * Finds a reference file by its stored name or by its bare name in the data folder, reads it as an
 * MLS document or as the raw bytes of a stepped-sine file, and checks it against the data it will
 * be combined with. Each failure shows one fixed message and returns nothing, so the engine only
 * has to return a failed outcome. A file that exists but cannot be parsed is reported with the
 * invalid-name text, the same as a missing one.
 */
#include "processing/process_reference.h"

#include "files/file_header.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "mls/mls_file.h"

namespace vorn {
namespace {

bool IsVoltageUnit(std::uint8_t u) {
  return u == kMlsDbv || u == kMlsDbu || u == kMlsDbrel;
}

// The unit rule's message, or nothing when the reference passes.
const char* UnitRefusal(RefUnitRule rule, std::uint8_t ref_unit, std::uint8_t data_unit) {
  // RefUnitRule::Any passes every unit.
  if (rule == RefUnitRule::SameAsData && ref_unit != data_unit) return kRefScaleText;
  if (rule == RefUnitRule::Voltage && !IsVoltageUnit(ref_unit)) return kRefVoltsText;
  return nullptr;
}

void InvalidName() {
  ShowMessage(kInvalidFileNameText, "ERROR");
}

}  // namespace

std::optional<std::filesystem::path> FindReference(const std::string& name,
                                                   const std::filesystem::path& data_folder) {
  // An empty name is never looked up, not even in the data folder.
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path as_named(name);
  // The error_code overload turns file-system errors into "not found" instead of throwing.
  if (std::filesystem::is_regular_file(as_named, ec)) return as_named;
  // Only the file name is kept, so a stored path from another folder can still be found in the
  // data folder.
  const std::filesystem::path in_folder = data_folder / as_named.filename();
  if (!data_folder.empty() && std::filesystem::is_regular_file(in_folder, ec)) return in_folder;
  return std::nullopt;
}

std::optional<MlsReference> LoadMlsReference(const std::string& name,
                                             const std::filesystem::path& data_folder,
                                             const TMlsSettings& current, RefUnitRule rule) {
  const auto path = FindReference(name, data_folder);
  if (!path) {
    InvalidName();
    return std::nullopt;
  }
  MlsDocument doc;
  try {
    doc = ReadMlsFile(*path);
  } catch (const FileError&) {
    // Not an MLS file this program can read: no better name for it than an invalid one.
    InvalidName();
    return std::nullopt;
  }
  // Size and Rate must both match the current settings.
  if (doc.settings.Size != current.Size || doc.settings.Rate != current.Rate) {
    ShowMessage(kRefSizeText, "WARNING");
    return std::nullopt;
  }
  if (const char* refusal = UnitRefusal(rule, doc.settings.Unit, current.Unit)) {
    ShowMessage(refusal, "WARNING");
    return std::nullopt;
  }
  MlsReference r;
  r.settings = doc.settings;
  // Only the spectrum arrays are taken over; the rest of the document is dropped.
  r.re = std::move(doc.arrays.spectrum_re);
  r.im = std::move(doc.arrays.spectrum_im);
  return r;
}

std::optional<SinProcessTable> LoadSinReference(const std::string& name,
                                                const std::filesystem::path& data_folder,
                                                const SinProcessTable& current, RefUnitRule rule,
                                                bool same_grid) {
  const auto path = FindReference(name, data_folder);
  if (!path) {
    InvalidName();
    return std::nullopt;
  }
  SinProcessTable t;
  try {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(*path, 1u << 20);
    RecordReader r(bytes);
    const int version = HeaderVersion(ReadFileHeader(r));
    // Only header versions 600 to 650 are accepted, and the file must reach the end of the point
    // table.
    if (version < 600 || version > 650 || bytes.size() < kSinFundamentalOffset + kSinTableBytes) {
      throw FileError("not a stepped-sine file of this program");
    }
    // FreqMax, FreqMin, the resolution byte and, two bytes further on, the unit byte are read in
    // that order from the settings block.
    r.Seek(kSinSettingsOffset + 8);
    t.FreqMax = r.F32();
    t.FreqMin = r.F32();
    t.Resolution = r.U8();
    r.Skip(2);
    t.Unit = r.U8();
    t.Points = SinPointsFromTable(
        std::span<const std::uint8_t>(bytes).subspan(kSinFundamentalOffset, kSinTableBytes));
  } catch (const FileError&) {
    InvalidName();
    return std::nullopt;
  }
  // The grid check compares limits, resolution and point count, not each point's frequency.
  if (same_grid &&
      (t.FreqMin != current.FreqMin || t.FreqMax != current.FreqMax ||
       t.Resolution != current.Resolution || t.Points.size() != current.Points.size())) {
    ShowMessage(kRefLimitsText, "WARNING");
    return std::nullopt;
  }
  if (const char* refusal = UnitRefusal(rule, t.Unit, current.Unit)) {
    ShowMessage(refusal, "WARNING");
    return std::nullopt;
  }
  // A table without points is refused with the invalid-name text.
  if (t.Points.empty()) {
    InvalidName();
    return std::nullopt;
  }
  return t;
}

}  // namespace vorn
