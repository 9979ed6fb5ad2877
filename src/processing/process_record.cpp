/*
 * Decides which records read a reference file, maps a chosen name to the process-file extension,
 * and writes and reads the 272-byte process file through kProcessRecordLayout. Reading refuses any
 * file whose size, code, source or values the processing engine would not accept, and returns the
 * reason as text instead of throwing.
 */
#include "processing/process_record.h"

#include <cmath>

#include "files/record_io.h"

namespace vorn {

bool UsesReference(const TProcessRecord& r) {
  switch (r.Code) {
    case kProcAdd:
    case kProcSub:
    case kProcMul:
    case kProcDiv:
      // The arithmetic codes read a file only when the "File" page is chosen.
      return r.Source == kSourceFile;
    case kProcSpl:
    case kProcMerge:
    case kProcCi:
    case kProcCv:
      return true;
    default:
      return false;
  }
}

const char* ProcessExtension(ProcessTechnique t) {
  return t == ProcessTechnique::Mls ? ".mpro" : ".spro";
}

std::filesystem::path ProcessFileNameFor(const std::filesystem::path& path, ProcessTechnique t) {
  const std::string s = path.string();
  // Example: "meas.mpr" becomes "meas.mpro", while "meas.mpro" or "meas.txt" stay as they are; the
  // suffix is compared case-sensitively.
  const std::string shortExt = t == ProcessTechnique::Mls ? ".mpr" : ".spr";
  if (s.size() >= shortExt.size() &&
      s.compare(s.size() - shortExt.size(), shortExt.size(), shortExt) == 0)
    return std::filesystem::path(s + "o");
  return path;
}

std::filesystem::path SaveProcessFile(const std::filesystem::path& path, ProcessTechnique t,
                                      const TProcessRecord& r) {
  const std::filesystem::path name = ProcessFileNameFor(path, t);
  // Errors from WriteFileAtomic are not caught here.
  WriteFileAtomic(name, kProcessRecordLayout.Encode(r));
  return name;
}

ProcessFileRead ReadProcessFile(const std::filesystem::path& path, ProcessTechnique t) {
  ProcessFileRead out;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path, 4096);
  } catch (const FileError& e) {
    out.error = e.what();
    return out;
  }
  // Exactly 272 bytes are required; a longer or shorter file is refused with both sizes named.
  if (bytes.size() != kProcessRecordSize) {
    out.error = "a process file holds " + std::to_string(kProcessRecordSize) + " bytes, not " +
                std::to_string(bytes.size());
    return out;
  }
  const TProcessRecord r = kProcessRecordLayout.Decode(bytes);
  // The octave filter code is accepted only for MLS files.
  if (r.Code > kProcessCodeCount || (t == ProcessTechnique::Sin && r.Code == kProcFilter)) {
    out.error = "operation code " + std::to_string(r.Code) + " is not one of this technique's";
    return out;
  }
  // Source values above 1 are neither the "Value" nor the "File" page.
  if (r.Source > kSourceFile) {
    out.error = "operand source " + std::to_string(r.Source) + " is neither page";
    return out;
  }
  if (!std::isfinite(r.Value1) || !std::isfinite(r.Value2) || !std::isfinite(r.Value3)) {
    out.error = "a value of the process is not a finite number";
    return out;
  }
  out.record = r;
  return out;
}

}  // namespace vorn
