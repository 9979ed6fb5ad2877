#pragma once
// What every harness shares: a private data root for the process (readers that take a
// file name read from there), quiet message boxes, and writing the input as a file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "files/data_root.h"
#include "files/user_dialogs.h"

namespace vorn::fuzz {

// Messages are answered with their first button and not kept: a harness runs millions of
// inputs, and a recording of every message would grow without end.
class QuietDialogs : public UserDialogs {
 public:
  MsgAnswer Message(const std::string&, const std::string&, MsgButtons buttons) override {
    switch (buttons) {
      case MsgButtons::YesNo:
      case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
      default:
        return MsgAnswer::Ok;
    }
  }
  std::optional<std::string> FileName(const FileDialogRequest&) override { return std::nullopt; }
};

// Creates the data root once per process (a fresh folder under the temporary directory,
// removed at exit) and installs the quiet dialogs.
inline const std::filesystem::path& Root() {
  static const std::filesystem::path root = [] {
    // In memory where the system offers it: millions of small files are written, and a
    // disk file system may flush each rewritten one.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vorn-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path dir = pattern;
    SetInstallDir(dir);
    std::filesystem::create_directories(dir / "cal");
    std::filesystem::create_directories(dir / "TEMP");
    std::filesystem::create_directories(dir / "TABLES");
    static QuietDialogs dialogs;
    SetDialogs(&dialogs);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(InstallDir(), ignored);
    });
    return dir;
  }();
  return root;
}

// Writes the bytes as the whole file (plain write: the reader under test sees exactly them).
// The old file is removed first: truncating a file in place makes some file systems flush.
inline void WriteInput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vorn::fuzz
