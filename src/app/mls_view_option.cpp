/*
 * Ties the --view option to the MLS window: ResponseViewPanel checks the view names, and the main
 * window's MLS window, when one exists, switches to the named view.
 */
#include "app/mls_view_option.h"

#include "app/main_form.h"
#include "impulse/ui/response_view_panel.h"
#include "mls/ui/mls_main_form.h"

namespace vorn {

bool IsMlsViewName(const std::string& name) {
  return ResponseViewPanel::IsViewName(name);
}

bool ShowMlsView(TMainForm& form, const std::string& name) {
  // dynamic_cast gives nullptr when there is no MLS window, and the && then returns false.
  auto* mls = dynamic_cast<TMlsMainForm*>(form.TechniqueWindow(Technique::Mls));
  return mls && ShowMlsView(*mls, name);
}

bool ShowMlsView(TMlsMainForm& mls, const std::string& name) {
  return mls.ShowView(name);
}

}  // namespace vorn
