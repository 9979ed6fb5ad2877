#include "files/data_root.h"

#include <cstdlib>
#include <optional>

#include "files/record_io.h"

namespace vorn {

namespace {

std::optional<std::filesystem::path> g_root;

std::filesystem::path FromEnvironment() {
  if (const char* home = std::getenv("VORN_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "vorn";
  }
  const char* user_home = std::getenv("HOME");
  return std::filesystem::path(user_home && *user_home ? user_home : "/tmp") / ".local" / "share" /
         "vorn";
}

}  // namespace

const std::filesystem::path& InstallDir() {
  if (!g_root) g_root = FromEnvironment();
  return *g_root;
}

void SetInstallDir(const std::filesystem::path& dir) {
  g_root = dir;
}

std::filesystem::path DataPath(const std::string& tail) {
  return InstallDir() / tail;
}

void EnsureDataRoot() {
  std::error_code ec;
  for (const char* sub : {"data", "cal", "signal", "TABLES", "TEMP", "help"}) {
    std::filesystem::create_directories(InstallDir() / sub, ec);
    if (ec) {
      throw FileError("cannot create the data folder '" + (InstallDir() / sub).string() +
                      "': " + ec.message() + " (set VORN_HOME to a writable folder)");
    }
  }
}

}  // namespace vorn
