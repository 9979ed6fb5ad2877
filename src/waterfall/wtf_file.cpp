/*
 * Reads and writes .wtf waterfall files. Parse reads the whole file and checks, in order, its
 * length, version, spectra count, exact size and settings. Only then does it read the M + 1 curve
 * records. Instead of throwing, it returns a status and a message. ReadWtfFile turns a failure
 * into a FileError, while OpenWtfFile shows it with caption "ERROR" and replaces `doc` only on
 * success. SaveWtfFile checks the document before writing anything.
 */
#include "waterfall/wtf_file.h"

#include "files/user_dialogs.h"

namespace vorn {
namespace {

constexpr int kOldestVersion = 600;

struct Parsed {
  WtfDocument doc;
  WtfOpenStatus status = WtfOpenStatus::Loaded;
  std::string message;
};

// Takes p by value and hands it back, so the partly read document travels with its status.
Parsed Fail(Parsed p, WtfOpenStatus status, std::string message) {
  p.status = status;
  p.message = std::move(message);
  return p;
}

Parsed Parse(const std::filesystem::path& path) {
  Parsed p;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path, WtfFileSize(kWtfMaxSpectra));
  } catch (const FileError& e) {
    return Fail(std::move(p), WtfOpenStatus::Unreadable, e.what());
  }
  const std::string name = path.filename().string();
  // Shorter than header, name and notes and settings together: not even the settings record can be
  // read.
  if (bytes.size() < kWtfCurvesOffset)
    return Fail(std::move(p), WtfOpenStatus::Damaged, "Not a waterfall file (too short): " + name);
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  p.doc.version = HeaderVersion(h);
  p.doc.version_text = h.VersionText;
  // Versions are in hundredths, so anything below 600 is refused before the record is read.
  if (p.doc.version < kOldestVersion)
    return Fail(std::move(p), WtfOpenStatus::NotCompatible, "File not compatible!");
  if (p.doc.version > kProgramVersion)
    return Fail(std::move(p), WtfOpenStatus::NewerVersion,
                "This file was written by a newer VORN version (" + h.VersionText +
                    ") and cannot be opened.");
  p.doc.name_notes = ReadNameNotes(r);
  p.doc.settings = ReadWtfSettings(r);
  const TWtfSettings& s = p.doc.settings;
  // Checked before WtfFileSize is used, so the expected size below is only computed for M in
  // 1..60.
  if (s.Spectra < 1 || s.Spectra > kWtfMaxSpectra)
    return Fail(
        std::move(p), WtfOpenStatus::Damaged,
        "Damaged waterfall file: " + std::to_string(s.Spectra) + " spectra is not 1 ... 60.");
  // Example: M 30 needs 260 + 512 + 1352 + 31 x 8212 = 256696 bytes exactly; longer files are
  // refused too.
  if (bytes.size() != WtfFileSize(s.Spectra))
    return Fail(std::move(p), WtfOpenStatus::Damaged,
                "Damaged waterfall file: " + std::to_string(bytes.size()) + " bytes where " +
                    std::to_string(s.Spectra) + " spectra need " +
                    std::to_string(WtfFileSize(s.Spectra)) + ".");
  if (!WtfSettingsUsable(s))
    return Fail(std::move(p), WtfOpenStatus::Damaged,
                "Damaged waterfall file: its settings (mode, span or frequency range) are out of "
                "range.");
  // M + 1 records, index 0..M, read in file order.
  p.doc.curves.resize(static_cast<std::size_t>(s.Spectra) + 1);
  for (TCurveRecord& c : p.doc.curves) c = ReadCurveRecord(r);
  return p;
}

}  // namespace

std::size_t WtfFileSize(int m) {
  return kWtfCurvesOffset + (static_cast<std::size_t>(m) + 1) * kCurveRecordSize;
}

void SaveWtfFile(const std::filesystem::path& path, const WtfDocument& doc) {
  const int m = doc.settings.Spectra;
  // A document with a different curve count or an unusable record is refused before a byte is
  // written.
  if (!WtfSettingsUsable(doc.settings) || doc.curves.size() != static_cast<std::size_t>(m) + 1)
    throw FileError("the waterfall's curves do not match its settings; nothing was saved");
  RecordWriter w(WtfFileSize(m));
  WriteFileHeader(w);
  // The stored name comes from the target path, not from doc.name_notes.
  WriteNameNotes(w, path.filename().string(), doc.name_notes.Notes);
  WriteWtfSettings(w, doc.settings);
  for (const TCurveRecord& c : doc.curves) WriteCurveRecord(w, c);
  WriteFileAtomic(path, w.Data());
}

WtfDocument ReadWtfFile(const std::filesystem::path& path) {
  Parsed p = Parse(path);
  if (p.status != WtfOpenStatus::Loaded) throw FileError(p.message);
  return std::move(p.doc);
}

WtfOpenResult OpenWtfFile(const std::filesystem::path& path, WtfDocument& doc) {
  Parsed p = Parse(path);
  if (p.status != WtfOpenStatus::Loaded) {
    // The message is shown here; `doc` is not touched on this path.
    ShowMessage(p.message, "ERROR");
    return {p.status, p.message};
  }
  doc = std::move(p.doc);
  return {WtfOpenStatus::Loaded, {}};
}

}  // namespace vorn
