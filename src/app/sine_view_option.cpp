/*
 * Turns a --view name into clicks on the sinusoidal window's own buttons, so the window's handlers
 * switch the view.
 */
#include "app/sine_view_option.h"

#include <QToolButton>

#include "app/main_form.h"
#include "sine/ui/sin_main_form.h"

namespace vorn {

bool IsSinViewName(const std::string& name) {
  return name == "magnitude" || name == "phase" || name == "harmonic";
}

bool ShowSinView(TMainForm& form, const std::string& name) {
  auto* w = dynamic_cast<TSinMainForm*>(form.TechniqueWindow(Technique::Sinusoidal));
  if (!w || !IsSinViewName(name)) return false;
  QToolButton* phase = w->Button("PhTB");
  // Clicks only when the phase button differs from the wanted state; magnitude and harmonic both
  // need it unchecked.
  if (phase->isChecked() != (name == "phase")) phase->click();
  if (name == "harmonic" && !w->Button("Thd2TB")->isChecked()) w->Button("Thd2TB")->click();
  w->AutoScaleRequest();
  return true;
}

}  // namespace vorn
