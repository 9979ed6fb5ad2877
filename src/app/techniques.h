#pragma once
// The techniques of the program, one row each: everything the main window and the file
// dispatch need to know of a technique. The Analysis menu, the toolbar, the Open and Save
// As dialogs, the dispatch by extension and the window factories all read these rows;
// adding a technique is adding its row (with its window's factory once the window exists).

#include <QKeySequence>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "files/window_messages.h"

namespace vorn {

class MeasurementWindow;

// A save dialog's filter and default extension.
struct SaveKind {
  std::string filter;
  std::string ext;
};

// An Export Data item that writes another tool's file format instead of text.
struct ExportFileItem {
  std::string item;
  SaveKind kind;
  // The dialog offers the points per octave and "as displayed" (FRD and ZMA).
  bool per_octave = false;
};

struct TechniqueRow {
  Technique technique;
  QString icon;       // short name of its icon; also names its actions ("technique_mls")
  QString menu_text;  // Analysis menu ("MLS", "FFT/RTA", ...)
  QString hint;       // toolbar hint
  QKeySequence key;   // shortcut that opens the window
  int help_context = 0;
  // Extensions the window opens (upper case), and the Open dialog's entry for them with
  // its default extension.
  std::vector<std::string> extensions;
  std::string open_filter;
  std::string open_ext;
  // Save As: the response kind, and the impedance kind for windows that have one.
  SaveKind save;
  std::optional<SaveKind> save_impedance;
  // Items of the Export Data dialog (index 0 first); none: Export Data does nothing.
  std::vector<std::string> export_items;
  // The Export Data dialog offers the point counts (while its first item is chosen).
  bool export_point_counts = false;
  // Items after the text items, their indices following on.
  std::vector<ExportFileItem> export_files;
  // Import reads a text curve into the window's frequency graph.
  bool imports_text = false;
  // The Import dialog's filter when the window reads more than text curves.
  std::string import_filter;
  // Export Graphics writes the window's graphs as pictures.
  bool exports_pictures = false;
  // The window of this build; nullptr while the technique has no window yet.
  MeasurementWindow* (*factory)() = nullptr;
};

// In the order of the Analysis menu and the toolbar.
const std::vector<TechniqueRow>& TechniqueRows();
const TechniqueRow& RowOf(Technique t);

// The technique that opens a file, chosen by its extension in any case (".Mls" is MLS);
// nothing for extensions no window reads.
std::optional<Technique> TechniqueForFile(const std::string& path);

// The Open dialog's "All" entry.
extern const char* const kAllFilesFilter;
// Import and Export Data dialogs.
extern const char* const kTextFilesFilter;
// Export Data's text items: the program's text or CSV, chosen by the file's extension.
extern const char* const kTextOrCsvFilter;

// The windows of the rows that have one, registered for as long as the object lives: the
// program holds one for its whole run, and a test for its own scope, so no window stays
// registered behind it.
class TechniqueWindows {
 public:
  TechniqueWindows();
  ~TechniqueWindows();
  TechniqueWindows(const TechniqueWindows&) = delete;
  TechniqueWindows& operator=(const TechniqueWindows&) = delete;
};

}  // namespace vorn
