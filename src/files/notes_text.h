#pragma once
// The lines of the Notes dialog ("Notes about measurement"): company, measurement, file
// name, and the date and time of the measurement in the program's formats ("-" between
// date parts, "." between time parts).

#include <string>

namespace vorn {

// A measurement date (days since 30 December 1899, local time) as "dd-MM-yyyy" and
// "hh.mm.ss" (seconds rounded to the nearest).
std::string ShortDateText(double days);
std::string LongTimeText(double days);

std::string NotesCompanyLine(const std::string& company);
std::string NotesMeasureLine(const std::string& caption);
std::string NotesFileLine(const std::string& file_name);
std::string NotesDateLine(double days);

}  // namespace vorn
