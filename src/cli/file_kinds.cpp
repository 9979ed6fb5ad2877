/*
 * Holds the table of measurement file kinds that info and export use, along with helpers that list
 * the table's extensions, build per-kind usage lines and pick a row from a file's extension. The
 * table is built once on first use, and the lookups compare lower-cased extensions against it.
 */
#include "cli/file_kinds.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vorn::cli {

const std::vector<FileKind>& FileKinds() {
  // Built on the first call and shared afterwards; rows without a reader for the room command
  // leave impulse null.
  static const std::vector<FileKind> kinds = {
      {"MLS",
       {".mls", ".mlsi"},
       MlsFileInfo,
       MlsFileExport,
       "[--mode 0|1|2] [--step S] [--view impulse|step|schroeder|etc]; frd (.mls) or\n"
       "                            zma (.mlsi) [--ppo 48..384] [--displayed]; wav [--gated]",
       MlsFileImpulse},
      {"FFT", {".fft", ".rta"}, FftFileInfo, FftFileExport, "[--mode 0|1|2|3] (txt or csv)"},
      {"T&S", {".sml"}, TsFileInfo, TsFileExport, "(the parameter list; no options)"},
      {"Sinusoidal",
       {".sin", ".sini", ".frs", ".imp"},
       SinFileInfo,
       SinFileExport,
       "[--mode 0|1] (1 with the 2nd to 5th harmonics); frd (.sin) or\n"
       "                            zma (.sini) [--ppo 48..384] [--displayed] (the fundamental)"},
      {"Waterfall", {".wtf"}, WtfFileInfo, WtfFileExport, "[--step 1|2|4|8]"},
      {"Multi-Meter", {".met"}, MeterFileInfo, MeterFileExport, "(the readings; no options)"},
      {"Process", {".mpro", ".spro"}, ProcessFileInfo, ProcessFileExport, "(none: no data)"},
  };
  return kinds;
}

std::string KnownExtensions() {
  std::string known;
  for (const FileKind& k : FileKinds())
    for (const std::string& e : k.extensions) known += (known.empty() ? "" : ", ") + e;
  return known;
}

// Pads every row's extensions to the widest list plus two spaces. ".sin/.sini/.frs/.imp" is 20
// characters, so ".sml" gets 18 spaces before its text.
std::string UsageByKind(const char* FileKind::*what) {
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const FileKind& k : FileKinds()) {
    std::string exts;
    for (const std::string& e : k.extensions) exts += (exts.empty() ? "" : "/") + e;
    width = std::max(width, exts.size());
    names.push_back(exts);
  }
  std::string u;
  for (std::size_t i = 0; i < names.size(); ++i)
    u += "\n                " + names[i] + std::string(width + 2 - names[i].size(), ' ') +
         FileKinds()[i].*what;
  return u;
}

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // tolower gets an unsigned char because a negative char value would be undefined for it.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The first row holding the lower-cased extension wins; "X.MLSI" selects the MLS row.
const FileKind& FileKindOf(const std::filesystem::path& file, const std::string& command) {
  const std::string ext = LowerExtension(file);
  for (const FileKind& k : FileKinds())
    for (const std::string& e : k.extensions)
      if (e == ext) return k;
  throw std::runtime_error(command + " reads measurement files (" + KnownExtensions() + "); '" +
                           file.string() + "' is not one");
}

}  // namespace vorn::cli
