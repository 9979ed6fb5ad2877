#pragma once
// Graph pages on the printer: each graph asked for becomes one landscape page of the
// printer's page size, drawn by the same PaintPage as the picture exports.

#include <vector>

#include "graph/model/print_page.h"

class QPrinter;

namespace vorn {

class TAudioGraphBase;

struct TPrintJob {
  TAudioGraphBase* graph = nullptr;
  TPageTexts texts;
};

// Prints the pages as one document on `printer` (set to landscape here), one page per
// job. False when the printer could not start the document.
bool PrintPages(QPrinter& printer, const std::vector<TPrintJob>& pages);

}  // namespace vorn
