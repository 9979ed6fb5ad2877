#pragma once
// Shared test fixtures: a private temporary folder per test, removed afterwards, and a data
// root pointed at it so nothing touches the user's own files.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/data_root.h"

namespace vorn::test {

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

}  // namespace vorn::test
