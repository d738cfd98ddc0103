#pragma once
// Optional transcript of a run: a tee between std::cout/std::cerr and their buffers
// copies everything written, and every input line, to an append-mode log file.

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace varnik::logger {

// Forwards to the buffer it replaced and copies every character to the log file.
class logbuf : public std::streambuf {
 public:
  explicit logbuf(std::streambuf* wrapped);
  ~logbuf() override;
  logbuf(const logbuf&) = delete;
  logbuf& operator=(const logbuf&) = delete;

 protected:
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int_type overflow(int_type c) override;

 private:
  std::streambuf* wrapped_;  // not owned
  std::array<char, 1024> buffer_{};
};

// Installs the tee once; opens `path` for appending when it is non-empty. A path that
// cannot be opened is ignored: the program then runs without a log file.
void init(const std::string& path);
// Gives the standard streams their own buffers back and closes the log file.
void cleanup();
// Copies one input line (plus a line feed) to the log file, if one is open.
void log_input(std::string_view line);
// Writes one line (plus a line feed) to the log file alone, if one is open: a diagnostic that
// standard error is not to show.
void log_only(std::string_view line);
// Diagnostics: std::cerr while debug_to_stderr() holds, else the log file alone.
std::ostream& debug_stream();
bool debug_to_stderr();
void set_debug_to_stderr(bool on);
// Whether a log file is open.
bool log_file_open();

}  // namespace varnik::logger
