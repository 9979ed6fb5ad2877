#pragma once
// Runs the real vorn-cli program and reads what it prints: a process runner with the exit
// status, standard output and standard error, and a small JSON reader for `info`.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_paths.h"
#include "test_support.h"

extern char** environ;

namespace vorn::test {

struct CliResult {
  int code = -1;  // exit status; 128 + signal number when the program was killed
  std::string out;
  std::string err;
};

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs vorn-cli with `args`; its output streams go to files in `scratch`, and `input` (what
// a user types) is its standard input. The caller's backend, device and data-root variables
// are not passed on, so only the arguments choose them.
inline CliResult RunCli(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                        const std::string& input = "") {
  static int serial = 0;
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++serial);
  const std::string out_path = (scratch / ("stdout-" + tag)).string();
  const std::string err_path = (scratch / ("stderr-" + tag)).string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string in_path = (scratch / ("stdin-" + tag)).string();
  std::ofstream(in_path, std::ios::binary) << input;
  posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_s = {test::CliProgram()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "VORN_BACKEND=", 13) == 0 || std::strncmp(*e, "VORN_HOME=", 10) == 0 ||
        std::strncmp(*e, "VORN_DEVICE=", 12) == 0)
      continue;
    envp.push_back(*e);
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  CliResult r;
  const int rc = posix_spawn(&pid, test::CliProgram(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + std::string(test::CliProgram()));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadText(out_path);
  r.err = ReadText(err_path);
  return r;
}

// One command on the virtual lab with `dut` between output and input, data root `home`.
inline CliResult RunInLab(const TempDir& home, const TempDir& io, const std::string& dut,
                          const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--home", home.path().string(), "--backend", "sim", "--dut", dut};
  all.insert(all.end(), args.begin(), args.end());
  return RunCli(io.path(), all);
}

// vorn-cli export of `in` to `out` with further options.
inline CliResult ExportFile(const TempDir& io, const std::filesystem::path& in,
                            const std::filesystem::path& out,
                            const std::vector<std::string>& more = {}) {
  std::vector<std::string> a = {"export", in.string(), "--out", out.string()};
  a.insert(a.end(), more.begin(), more.end());
  return RunCli(io.path(), a);
}

// The lines of a text, without their line ends.
// Puts the virtual lab's level calibration into `home`, as a calibrated board has it: the
// lab's board is a few percent off its nominal gains, and absolute levels read right only
// once they are calibrated. The calibration runs once per test program.
inline void CalibrateLab(const TempDir& home) {
  static const std::string bytes = [] {
    TempDir lab, scratch;
    const CliResult r = RunCli(
        scratch.path(), {"--home", lab.path().string(), "--backend", "sim", "calibrate", "level"});
    if (r.code != 0) throw std::runtime_error("calibrate level failed: " + r.err);
    return ReadText(lab / "cal/levpci.cal");
  }();
  std::filesystem::create_directories(home / "cal");
  std::ofstream(home / "cal/levpci.cal", std::ios::binary) << bytes;
}

inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t e = text.find('\n', p);
    lines.push_back(text.substr(p, e - p));
    p = e == std::string::npos ? text.size() : e + 1;
  }
  return lines;
}

// A parsed JSON value. Objects keep their members in order.
struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<std::string> keys;
  std::vector<JsonValue> items;  // array elements, or object values matching `keys`

  const JsonValue& operator[](const std::string& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return items[i];
    throw std::out_of_range("no member '" + key + "'");
  }
  bool Has(const std::string& key) const {
    for (const auto& k : keys)
      if (k == key) return true;
    return false;
  }
};

// Parses exactly one JSON value (whitespace around it allowed); throws on anything else.
class JsonParser {
 public:
  static JsonValue Parse(const std::string& s) {
    JsonParser p(s);
    JsonValue v = p.Value();
    p.Space();
    if (p.i_ != s.size()) p.Fail("text after the value");
    return v;
  }

 private:
  explicit JsonParser(const std::string& s) : s_(s) {}
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("JSON: " + why + " at " + std::to_string(i_));
  }
  void Space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  char Peek() {
    Space();
    if (i_ >= s_.size()) Fail("unexpected end");
    return s_[i_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++i_;
  }
  bool Word(const char* w) {
    const std::size_t n = std::strlen(w);
    if (s_.compare(i_, n, w) != 0) return false;
    i_ += n;
    return true;
  }
  std::string Str() {
    Expect('"');
    std::string o;
    while (true) {
      if (i_ >= s_.size()) Fail("unterminated string");
      const char c = s_[i_++];
      if (c == '"') return o;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
      if (c != '\\') {
        o += c;
        continue;
      }
      if (i_ >= s_.size()) Fail("unterminated escape");
      const char e = s_[i_++];
      switch (e) {
        case '"':
          o += '"';
          break;
        case '\\':
          o += '\\';
          break;
        case '/':
          o += '/';
          break;
        case 'b':
          o += '\b';
          break;
        case 'f':
          o += '\f';
          break;
        case 'n':
          o += '\n';
          break;
        case 'r':
          o += '\r';
          break;
        case 't':
          o += '\t';
          break;
        case 'u': {
          if (i_ + 4 > s_.size()) Fail("short \\u escape");
          const unsigned long cp = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
          i_ += 4;
          if (cp >= 0x80) Fail("only ASCII escapes are read here");
          o += static_cast<char>(cp);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }
  JsonValue Value() {
    JsonValue v;
    const char c = Peek();
    if (c == '{') {
      v.kind = JsonValue::Object;
      ++i_;
      if (Peek() == '}') return ++i_, v;
      while (true) {
        v.keys.push_back(Str());
        Expect(':');
        v.items.push_back(Value());
        if (Peek() == '}') return ++i_, v;
        Expect(',');
      }
    }
    if (c == '[') {
      v.kind = JsonValue::Array;
      ++i_;
      if (Peek() == ']') return ++i_, v;
      while (true) {
        v.items.push_back(Value());
        if (Peek() == ']') return ++i_, v;
        Expect(',');
      }
    }
    if (c == '"') {
      v.kind = JsonValue::String;
      v.text = Str();
      return v;
    }
    if (Word("null")) return v;
    if (Word("true") || Word("false")) {
      v.kind = JsonValue::Bool;
      v.boolean = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
      return v;
    }
    const char* begin = s_.c_str() + i_;
    char* end = nullptr;
    v.number = std::strtod(begin, &end);
    if (end == begin || !(c == '-' || std::isdigit(static_cast<unsigned char>(c))))
      Fail("not a value");
    v.kind = JsonValue::Number;
    i_ += static_cast<std::size_t>(end - begin);
    return v;
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace vorn::test
