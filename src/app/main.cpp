// vorn: the window program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "core/version.h"
#include "files/data_root.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vorn::EnsureDataRoot();
  QMainWindow window;
  window.setWindowTitle("VORN - ELECTRICAL & ACOUSTICAL TESTS");
  auto* label = new QLabel(QString("VORN %1\nData root: %2")
                               .arg(vorn::VersionText())
                               .arg(QString::fromStdString(vorn::InstallDir().string())));
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
