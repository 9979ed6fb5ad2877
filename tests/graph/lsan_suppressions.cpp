// Under the leak checker: fontconfig keeps a few bytes of its configuration for the life
// of the process on purpose, which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
