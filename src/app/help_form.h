#pragma once
// The help window "HelpOnLine": the user manual (help/vornmanpci.pdf in the data root)
// shown inside the main window at the page of a help context, found through the help table
// help/helppci.tab. The table is read once per window; without it every context shows the
// first page.

#include <QWidget>
#include <filesystem>

#include "files/help_table.h"

class QPdfDocument;
class QPdfView;

namespace vorn {

class THelpForm : public QWidget {
  Q_OBJECT
 public:
  // Reads the table ("Helppci.tab File Not Found!" when it is missing).
  explicit THelpForm(QWidget* parent = nullptr);
  ~THelpForm() override;
  // Loads the manual (once) and shows the page of `key`.
  void ShowContext(int key);
  // The page shown, counted from 1.
  int CurrentPage() const;
  int PageCount() const;
  const HelpTable& Table() const { return table_; }

 private:
  HelpTable table_{};
  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
  bool loaded_ = false;
};

std::filesystem::path ManualPath();
std::filesystem::path HelpTablePath();

// Copies the manual and the help table built with the program into the data root when they
// are missing there or older than the built ones.
void SeedHelpFiles();

}  // namespace vorn
