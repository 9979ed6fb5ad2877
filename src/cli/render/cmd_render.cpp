// vorn-cli render: a measurement file's graph page as a picture, drawn without a display by
// the technique's own window (the same page that Export Graphics writes).

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/mls_view_option.h"
#include "app/techniques.h"
#include "cli/commands.h"
#include "files/user_dialogs.h"
#include "graph/model/print_page.h"
#include "mls/ui/mls_main_form.h"
#include "ui/technique_window.h"

namespace vorn::cli {
namespace {

// Builds one QApplication for the whole process on the first call and never deletes it. The
// platform variable is set before construction, because Qt picks its platform plugin then; a
// platform already named in the environment is kept. argc and argv are static because QApplication
// keeps a reference to them for its lifetime.
QApplication& HeadlessApp() {
  // No display is needed: the offscreen platform draws everything in memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorn-cli";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// What the window reported: its messages are the command's errors.
std::string Errors(const RecordingDialogs& d) {
  // INFO messages are not errors and are dropped; the rest are joined with "; ", so two errors
  // read "first; second".
  std::string out;
  for (const auto& m : d.Messages()) {
    if (m.caption == "INFO") continue;
    out += (out.empty() ? "" : "; ") + m.text;
  }
  return out;
}

int RunRender(const GlobalOptions&, const std::vector<std::string>& args) {
  // --out, --format and --view take values, --mono is a flag, and exactly one positional file is
  // required.
  const CommandArgs a(args, {"out", "format", "view"}, {"mono"});
  if (a.Positional().size() != 1) throw UsageError{"render wants one file"};
  const std::string file = a.Positional()[0];
  const std::string out = a.Require("out");
  std::optional<PictureFormat> format =
      a.Get("format") ? FormatByName(*a.Get("format")) : FormatOfPath(out);
  if (!format)
    throw UsageError{"--format is emf, bmp, svg, png or pdf (or give --out one of them)"};
  const std::optional<Technique> t = TechniqueForFile(file);
  if (!t) throw UsageError{"render reads measurement files; " + file + " is not one"};
  const TechniqueRow& row = RowOf(*t);
  // Only techniques whose row has a window factory and exports pictures can be drawn.
  if (!row.factory || !row.exports_pictures)
    throw UsageError{"render cannot draw the graphs of " + file};
  const auto view = a.Get("view");
  // --view is checked before any window is built, and only MLS files accept it.
  if (view && (*t != Technique::Mls || !IsMlsViewName(*view)))
    throw UsageError{"--view is magnitude, phase, impulse, step, schroeder or etc (MLS files)"};

  // The application has to exist before the window widget is created.
  HeadlessApp();
  RecordingDialogs dialogs;
  // While scoped lives, the window's messages are collected in dialogs, and Errors reads them
  // back.
  ScopedDialogs scoped(dialogs);
  std::unique_ptr<MeasurementWindow> w(row.factory());
  // The unique_ptr owns the window, so Qt must not also delete it when it closes.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(1000, 700);
  w->OpenFile(file);
  // If opening fails, the window's own messages explain why; with no messages, a generic message
  // names the file.
  if (!w->HoldsMeasurement()) {
    const std::string why = Errors(dialogs);
    throw std::runtime_error(why.empty() ? file + " holds no measurement" : why);
  }
  // A view is accepted only for MLS files, so the window is treated here as the MLS form.
  if (view) ShowMlsView(*static_cast<TMlsMainForm*>(w.get()), *view);
  // Messages left over from opening are cleared, so only problems from the export count below.
  dialogs.Clear();
  PictureExport e;
  e.graph1_path = out;
  e.format = static_cast<int>(*format);
  e.black_and_white = a.Flag("mono");
  w->ExportPicture(e);
  const std::string why = Errors(dialogs);
  if (!why.empty()) throw std::runtime_error(why);
  std::printf("rendered: %s\n", out.c_str());
  return 0;
}

// Built at static initialization from the command's name, its usage text and RunRender.
const CommandRegistration reg(
    {"render",
     "render FILE --out PICTURE [--format emf|bmp|svg|png|pdf] [--mono] [--view V]\n"
     "              a measurement's graph page as a picture, 1024 x 768 (V of MLS files:\n"
     "              magnitude, phase, impulse, step, schroeder, etc)",
     RunRender});

}  // namespace
}  // namespace vorn::cli
