#pragma once
// The data root (`InstallDir`): the one folder that holds the program's setup files, tables,
// calibrations, signals and scratch files. It is `$VORN_HOME` when set, else
// `$XDG_DATA_HOME/vorn`, else `~/.local/share/vorn`. Nothing is written beside the program.

#include <filesystem>
#include <string>

namespace vorn {

// The data root in force (resolved from the environment on first use).
const std::filesystem::path& InstallDir();
// Overrides the data root (the --home option, tests). Takes effect for later calls.
void SetInstallDir(const std::filesystem::path& dir);
// InstallDir() / tail, e.g. DataPath("TEMP/mlsdump.dat").
std::filesystem::path DataPath(const std::string& tail);

// Creates the data root and its folders (data, cal, signal, TABLES, TEMP, help) when they
// are missing, and seeds the stock files that are absent. Throws FileError when the
// folder cannot be created.
void EnsureDataRoot();

}  // namespace vorn
