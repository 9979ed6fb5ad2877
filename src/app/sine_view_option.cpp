#include "app/sine_view_option.h"

#include <QLineEdit>
#include <QToolButton>

#include "app/main_form.h"
#include "files/data_root.h"
#include "processing/sin_process_host.h"
#include "processing/ui/math_dlg.h"
#include "sine/ui/sin_main_form.h"

namespace vorn {

bool IsSinViewName(const std::string& name) {
  return name == "magnitude" || name == "phase" || name == "harmonic";
}

bool ShowSinView(TMainForm& form, const std::string& name) {
  auto* w = dynamic_cast<TSinMainForm*>(form.TechniqueWindow(Technique::Sinusoidal));
  if (!w || !IsSinViewName(name)) return false;
  QToolButton* phase = w->Button("PhTB");
  if (phase->isChecked() != (name == "phase")) phase->click();
  if (name == "harmonic" && !w->Button("Thd2TB")->isChecked()) w->Button("Thd2TB")->click();
  w->AutoScaleRequest();
  return true;
}

QWidget* ShowSinToolsPicture(TMainForm& form) {
  auto* w = dynamic_cast<TSinMainForm*>(form.TechniqueWindow(Technique::Sinusoidal));
  if (!w) return nullptr;
  // The picture's own record: nothing of the window's processing changes.
  static TProcessRecord shown;
  auto* dlg = new TMathDlg(
      ProcessTechnique::Sin, shown, SinProcess().running.Unit, [] { return false; },
      DataPath("data"), w);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->CodeButtonClick(kProcTimeShift);
  dlg->Edit("ValueEdit1")->setText("1");
  dlg->show();
  return dlg;
}

}  // namespace vorn
