#pragma once
// Shared test fixtures: a private temporary folder per test, removed afterwards, and a data
// root pointed at it so nothing touches the user's own files.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/autosave.h"
#include "files/data_root.h"

namespace vorn::test {

// A power in dB; the floor keeps an empty bin finite.
inline double PowerDb(double p) {
  return 10.0 * std::log10(p + 1e-18);
}

// Writes `text` as the whole file.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& tail) const { return path_ / tail; }

 private:
  std::filesystem::path path_;
};

// A fresh data root for the lifetime of the object (folders created, stock files seeded).
class TempDataRoot : public TempDir {
 public:
  TempDataRoot() {
    SetInstallDir(path());
    EnsureDataRoot();
  }
};

// The autosave definition in force while this lives: a series of `total` numbered names
// "<root> N" in `folder` (created), written as measurement files and text exports. The
// definition in force before comes back afterwards.
class ScopedAutoSaveSeries {
 public:
  ScopedAutoSaveSeries(const std::filesystem::path& folder, const std::string& root, float start,
                       float increment, int total)
      : saved_(AutoSaveDefinition()) {
    std::filesystem::create_directories(folder);
    TAutoSaveDefinition& d = AutoSaveDefinition();
    d.Path = folder.string();
    d.RootName = root;
    d.Start = start;
    d.Increment = increment;
    d.TotalNumber = total;
    d.SaveBinary = true;
    d.ExportAscii = true;
  }
  ~ScopedAutoSaveSeries() { AutoSaveDefinition() = saved_; }
  ScopedAutoSaveSeries(const ScopedAutoSaveSeries&) = delete;
  ScopedAutoSaveSeries& operator=(const ScopedAutoSaveSeries&) = delete;

 private:
  TAutoSaveDefinition saved_;
};

}  // namespace vorn::test
