#include "files/lab_notes.h"

#include <string_view>
#include <utility>

namespace vorn {
namespace {

// The notes are a memo text: lines end in CR LF.
constexpr std::string_view kLineBreak = "\r\n";

bool Marked(const std::string& notes) {
  return notes.starts_with(kLabMarkPrefix);
}

// End of the first line and start of the second (both notes.size() for a single line).
std::pair<std::size_t, std::size_t> FirstLine(const std::string& notes) {
  const std::size_t end = notes.find_first_of("\r\n");
  if (end == std::string::npos) return {notes.size(), notes.size()};
  const bool crlf = notes.compare(end, kLineBreak.size(), kLineBreak) == 0;
  return {end, end + (crlf ? 2 : 1)};
}

}  // namespace

std::optional<std::string> LabDutOf(const std::string& notes) {
  if (!Marked(notes)) return std::nullopt;
  const std::size_t start = std::string_view(kLabMarkPrefix).size();
  return notes.substr(start, FirstLine(notes).first - start);
}

std::string WithoutLabMark(const std::string& notes) {
  if (!Marked(notes)) return notes;
  return notes.substr(FirstLine(notes).second);
}

std::string NotesOfMeasurement(const std::string& notes,
                               const std::optional<std::string>& lab_dut) {
  std::string rest = WithoutLabMark(notes);
  if (!lab_dut) return rest;
  // The mark comes first so that the 255-character limit of the block cuts the user's text,
  // never the mark.
  std::string marked = kLabMarkPrefix + *lab_dut;
  if (!rest.empty()) marked += std::string(kLineBreak) + rest;
  return marked;
}

std::string NotesKeepingOrigin(const std::string& old_notes, const std::string& text) {
  const std::optional<std::string> lab = LabDutOf(old_notes);
  return lab ? NotesOfMeasurement(text, lab) : text;
}

}  // namespace vorn
