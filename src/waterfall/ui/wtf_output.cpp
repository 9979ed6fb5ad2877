// The waterfall window's printed page and exported pictures.
#include "ui/graph_output.h"
#include "waterfall/ui/wtf_main_form.h"
#include "waterfall/wtf_process.h"

namespace vorn {

// The texts come from the status read-out and the process's notes and name, with date 0 when no
// curves are present. The returned painter holds its own texts and picture record, while the
// curves stay the process's.
PagePainter TWtfMainForm::Page() const {
  const TWtfProcess& p = WtfProcess();
  const TPageTexts texts =
      WindowPageTexts(*this, StatusInfoText().toStdString(), p.name_notes.Notes, p.name_notes.Name,
                      p.present ? p.settings.working.Date : 0.0);
  return [texts, pic = ShownPicture()](QPainter& painter, int w, int h, const TGraphPalette& pal) {
    PaintWaterfallPage(painter, w, h, texts, pal, pic);
  };
}

void TWtfMainForm::ExportPicture(const PictureExport& e) {
  ExportPagePicture(e, windowTitle().toStdString(), Page());
}

// Only graph1 prints, because this window has a single graph.
void TWtfMainForm::Print(bool graph1, bool) {
  if (graph1) PrintPage(Page());
}

}  // namespace vorn
