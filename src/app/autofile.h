#pragma once
// The hand-over file TEMP/AutoFile.txt: a second start of the program writes the file it
// was given here, and the running instance reads it back. One length byte and 200
// characters (201 bytes).

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

constexpr std::size_t kAutoFileCapacity = 200;

std::filesystem::path AutoFilePath();

// Writes `file` into the hand-over file. A path longer than the record holds would be cut
// and name another file, so it is refused with FileError instead.
void WriteAutoFile(const std::string& file);

// The file named in the hand-over file, or nothing when it is missing or not a record of
// the right size.
std::optional<std::string> ReadAutoFile();

}  // namespace vorn
