// The virtual lab's mark in a measurement's notes.
#include "files/lab_notes.h"

#include <gtest/gtest.h>

#include "files/file_header.h"

namespace vorn {
namespace {

const std::string kMark = std::string(kLabMarkPrefix);

TEST(LabNotes, MarkingReadingAndRemoving) {
  const struct {
    std::string notes;
    std::optional<std::string> lab;  // the origin of a new measurement
    std::string marked;              // NotesOfMeasurement
    std::optional<std::string> dut;  // LabDutOf(marked)
    std::string rest;                // WithoutLabMark(marked)
  } cases[] = {
      {"", "wire", kMark + "wire", "wire", ""},
      {"left speaker", "lowpass1:fc=1000", kMark + "lowpass1:fc=1000\r\nleft speaker",
       "lowpass1:fc=1000", "left speaker"},
      // A new lab measurement replaces the mark of the one before.
      {kMark + "wire\r\nline 1\r\nline 2", "resistor:r=100",
       kMark + "resistor:r=100\r\nline 1\r\nline 2", "resistor:r=100", "line 1\r\nline 2"},
      {kMark + "wire\nunix line", "wire", kMark + "wire\r\nunix line", "wire", "unix line"},
      // On hardware the notes lose a mark and are otherwise kept as written.
      {kMark + "wire\r\nbench 2", std::nullopt, "bench 2", std::nullopt, "bench 2"},
      {"bench 2\r\n", std::nullopt, "bench 2\r\n", std::nullopt, "bench 2\r\n"},
      {"VIRTUAL LAB notes", std::nullopt, "VIRTUAL LAB notes", std::nullopt, "VIRTUAL LAB notes"},
      {"", std::nullopt, "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const std::string marked = NotesOfMeasurement(c.notes, c.lab);
    EXPECT_EQ(marked, c.marked) << c.notes;
    EXPECT_EQ(LabDutOf(marked), c.dut) << c.notes;
    EXPECT_EQ(WithoutLabMark(marked), c.rest) << c.notes;
  }
}

TEST(LabNotes, NewNotesKeepTheDataOrigin) {
  EXPECT_EQ(NotesKeepingOrigin(kMark + "wire", "amp"), kMark + "wire\r\namp");
  EXPECT_EQ(NotesKeepingOrigin(kMark + "wire\r\nold", ""), kMark + "wire");
  EXPECT_EQ(NotesKeepingOrigin("old", "amp"), "amp");
  EXPECT_EQ(NotesKeepingOrigin("", kMark + "typed"), kMark + "typed");
}

// The block holds 255 characters: a long text loses its end, never the mark.
TEST(LabNotes, TheMarkSurvivesTheBlockLimit) {
  const std::string marked = NotesOfMeasurement(std::string(400, 'x'), "wire");
  RecordWriter w;
  WriteNameNotes(w, "a.mls", marked);
  RecordReader r(w.Data());
  const NameNotes back = ReadNameNotes(r);
  EXPECT_EQ(back.Notes.size(), 255u);
  EXPECT_EQ(LabDutOf(back.Notes), "wire");
}

}  // namespace
}  // namespace vorn
