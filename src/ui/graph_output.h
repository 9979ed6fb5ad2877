#pragma once
// What the windows do with their graphs when the main window asks for pictures or a print:
// the printer the print dialog set up (one for the program, so it keeps the user's choice),
// and the pictures and pages of one or two graphs with the window's page texts.

#include <QPrinter>
#include <functional>

#include "graph/model/curve_record.h"
#include "graph/model/print_page.h"
#include "graph/page_output.h"
#include "ui/technique_window.h"

class QWidget;

namespace vorn {

class TAudioGraph;
class TAudioGraphBase;

// The program's printer, as the last print dialog left it.
QPrinter& SharedPrinter();
// Runs the print dialog on the shared printer; false when the user cancelled.
bool ChoosePrinter(QWidget* parent);
// Replaces the print dialog (tests and scripts: set the printer up and answer); an empty
// function restores the dialog.
void SetPrinterChooser(std::function<bool(QPrinter&)> chooser);

// The company name of the general settings with the window's texts and date.
TPageTexts WindowPageTexts(const QWidget& window, const std::string& settings,
                           const std::string& notes, const std::string& file_name, double date);

// Writes the pictures asked for: graph 1 to graph1_path, graph 2 to graph2_path (an empty
// path or a missing graph is skipped). Black and white applies to bitmaps. A failure is
// shown as an "ERROR" box.
void ExportGraphPictures(const PictureExport& e, TAudioGraphBase* graph1, TAudioGraphBase* graph2,
                         const TPageTexts& texts);
// The main window's Import: a text curve read into the frequency graph becomes its main
// curve and the scale takes the file's unit. A file that cannot be read leaves the graph
// as it was (the reader showed why).
void ImportMainCurve(TAudioGraph& graph, const std::string& path);
// A curve from another tool's file (FRD, ZMA) into the frequency graph: beside a
// measurement it takes the first free overlay, ticked (a warning when all five hold
// curves); without one it is the main curve and the scale takes its unit.
void PlaceImportedCurve(TAudioGraph& graph, const TCurveRecord& curve, bool beside_measurement);
// Prints the graphs asked for on the shared printer, one landscape page each.
void PrintGraphs(bool want1, bool want2, TAudioGraphBase* graph1, TAudioGraphBase* graph2,
                 const TPageTexts& texts);

// The same for a window whose page is its own drawing (one page, graph 1 of the export).
void ExportPagePicture(const PictureExport& e, const std::string& title, const PagePainter& page);
void PrintPage(const PagePainter& page);

}  // namespace vorn
