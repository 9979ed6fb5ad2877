/*
 * Writes and reads the hand-over record through RecordWriter and RecordReader. Writing goes
 * through WriteFileAtomic, and reading accepts only a file of exactly kAutoFileCapacity + 1 bytes.
 */
#include "app/autofile.h"

#include "files/data_root.h"
#include "files/record_io.h"

namespace vorn {

std::filesystem::path AutoFilePath() {
  return DataPath("TEMP/AutoFile.txt");
}

void WriteAutoFile(const std::string& file) {
  if (file.size() > kAutoFileCapacity) {
    throw FileError("the file path '" + file + "' is longer than " +
                    std::to_string(kAutoFileCapacity) +
                    " characters and cannot be handed to the running program; open it there "
                    "with File > Open");
  }
  // The 201 bytes are the length byte plus 200 characters. The size check above means ShortString
  // never has to shorten the path.
  RecordWriter w(kAutoFileCapacity + 1);
  w.ShortString(file, kAutoFileCapacity);
  WriteFileAtomic(AutoFilePath(), w.Data());
}

std::optional<std::string> ReadAutoFile() {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(AutoFilePath(), kAutoFileCapacity + 1);
  } catch (const FileError&) {
    return std::nullopt;
  }
  // A read error or a file of any other size gives nothing, for example a 150-byte file, so a
  // partial name is never returned.
  if (bytes.size() != kAutoFileCapacity + 1) return std::nullopt;
  RecordReader r(bytes);
  return r.ShortString(kAutoFileCapacity);
}

}  // namespace vorn
