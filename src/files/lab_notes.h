#pragma once
// A measurement made in the virtual lab says so in its notes text, the part of a
// measurement file's name-and-notes block that the Notes window and `vorn-cli info` show,
// so a simulated result is still told from a measurement once it is a file. The mark is
// the first line of the notes and names the device under test; the file layout stays as
// it is. Notes of data measured on real hardware (or without any) carry no mark.

#include <optional>
#include <string>

namespace vorn {

// The mark's text before the device under test.
inline constexpr const char* kLabMarkPrefix = "VIRTUAL LAB - simulated, not a measurement; DUT ";

// The device under test named by the mark the notes begin with; nothing without a mark.
std::optional<std::string> LabDutOf(const std::string& notes);
// The notes without their leading mark (unchanged when there is none).
std::string WithoutLabMark(const std::string& notes);
// The notes of data measured in the virtual lab with `dut` under test (marked, any earlier
// mark replaced), or on hardware when `lab_dut` is empty (any mark removed).
std::string NotesOfMeasurement(const std::string& notes, const std::optional<std::string>& lab_dut);
// A new notes text for data whose notes were `old_notes`: the data keep their origin.
std::string NotesKeepingOrigin(const std::string& old_notes, const std::string& text);

}  // namespace vorn
