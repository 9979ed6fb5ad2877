/*
 * Resolves the data root lazily from the environment and caches it in g_root until SetInstallDir
 * replaces it. EnsureDataRoot creates the root's folders, seeds the stock files and then points
 * the table folder at TABLES.
 */
#include "files/data_root.h"

#include <cstdlib>
#include <optional>

#include "core/fft.h"
#include "files/record_io.h"
#include "files/stock_files.h"

namespace vorn {

namespace {

std::optional<std::filesystem::path> g_root;

std::filesystem::path FromEnvironment() {
  // An empty variable counts as unset. When HOME is also missing, the root falls under /tmp.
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
  const std::filesystem::path& root = InstallDir();
  auto make_folder = [](const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      throw FileError("cannot create the data folder '" + dir.string() + "': " + ec.message() +
                      " (set VORN_HOME to a writable folder)");
    }
  };
  for (const char* sub : {"data", "cal", "signal", "TABLES", "TEMP", "help"}) {
    make_folder(root / sub);
  }
  // Stock files are copied only when absent, so a file the user replaced is kept.
  for (const StockFile& stock : StockFiles()) {
    const std::filesystem::path target = root / std::filesystem::path(stock.path);
    std::error_code ec;
    // If the existence check itself fails, the file is skipped rather than written over.
    if (std::filesystem::exists(target, ec) || ec) continue;
    // Stock paths may hold subfolders that are not in the list above, so each parent is created
    // first.
    make_folder(target.parent_path());
    WriteFileAtomic(target, stock.data);
  }
  SetTableFolder(root / "TABLES");
}

}  // namespace vorn
