/*
 * Keeps the waterfall state in one static, built on first use from the setup file; Take installs a
 * curve set, Document packages it for saving.
 */
#include "waterfall/wtf_process.h"

namespace vorn {

WtfDocument TWtfProcess::Document() const {
  WtfDocument d;
  d.name_notes = name_notes;
  d.settings = settings.working;
  d.curves = curves;
  return d;
}

void TWtfProcess::Take(const TWtfSettings& working, std::vector<TCurveRecord> c) {
  settings.working = working;
  // Pending dialog edits are dropped.
  settings.edited = working;
  curves = std::move(c);
  present = true;
}

TWtfProcess& WtfProcess() {
  static TWtfProcess p = [] {
    TWtfProcess s;
    s.settings = LoadWtfSetup();
    return s;
  }();
  return p;
}

}  // namespace vorn
