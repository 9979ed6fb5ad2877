#include "app/mls_view_option.h"

#include <array>
#include <utility>

#include "app/main_form.h"
#include "mls/ui/mls_main_form.h"

namespace vorn {
namespace {

// Name and time view (-1: the frequency domain; the phase flag picks the phase display).
struct ViewName {
  const char* name;
  int time_view;
  bool phase;
};
constexpr std::array<ViewName, 6> kViews = {{{"magnitude", -1, false},
                                             {"phase", -1, true},
                                             {"impulse", 0, false},
                                             {"step", 1, false},
                                             {"schroeder", 2, false},
                                             {"etc", 3, false}}};

}  // namespace

bool IsMlsViewName(const std::string& name) {
  for (const ViewName& v : kViews)
    if (name == v.name) return true;
  return false;
}

bool ShowMlsView(TMainForm& form, const std::string& name) {
  auto* mls = dynamic_cast<TMlsMainForm*>(form.TechniqueWindow(Technique::Mls));
  return mls && ShowMlsView(*mls, name);
}

bool ShowMlsView(TMlsMainForm& mls, const std::string& name) {
  for (const ViewName& v : kViews) {
    if (name != v.name) continue;
    if (v.time_view < 0) {
      mls.FreqButtonClick();
      mls.PhaseButtonClick(v.phase);
    } else {
      mls.TimeButtonClick();
      mls.TimeViewClick(v.time_view);
    }
    return true;
  }
  return false;
}

}  // namespace vorn
