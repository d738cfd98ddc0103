#include "shell/logger.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace varnik::logger {

namespace {

// The log file behind one lock: the two tees, the diagnostics stream and log_input
// may write from different threads at once, and a file stream must not be shared unlocked.
class log_file_buf : public std::streambuf {
 public:
  bool open(const std::string& path) {
    const std::scoped_lock lock(mutex_);
    return file_.open(path, std::ios::out | std::ios::app) != nullptr;
  }
  void close() {
    const std::scoped_lock lock(mutex_);
    file_.close();
  }
  bool is_open() const { return file_.is_open(); }

  void write_line(std::string_view line) {
    const std::scoped_lock lock(mutex_);
    if (!file_.is_open()) return;
    file_.sputn(line.data(), static_cast<std::streamsize>(line.size()));
    file_.sputc('\n');
    file_.pubsync();
  }

 protected:
  // Every write goes out at once so that the file is complete whenever the process ends.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::scoped_lock lock(mutex_);
    if (file_.is_open()) {
      file_.sputn(s, n);
      file_.pubsync();
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }

 private:
  std::mutex mutex_;
  std::filebuf file_;
};

// The logger's state lives until the very end of the process and is never destroyed: when the
// program ends without cleanup (as after "Could not read command"), the standard streams are still
// flushed through the tees after every static object is gone.
struct logger_state {
  log_file_buf log_file;
  std::ostream log_stream{&log_file};
  std::streambuf* saved_error_buffer = nullptr;  // doubles as the "installed" marker
  std::streambuf* saved_output_buffer = nullptr;
  std::unique_ptr<logbuf> error_tee;
  std::unique_ptr<logbuf> output_tee;
  std::atomic<bool> debug_on_stderr{true};
};

logger_state& state() {
  static logger_state* const instance = new logger_state;
  return *instance;
}

}  // namespace

logbuf::logbuf(std::streambuf* wrapped) : wrapped_(wrapped) { wrapped_->pubsetbuf(buffer_.data(), buffer_.size()); }

logbuf::~logbuf() { wrapped_->pubsetbuf(nullptr, 0); }

int logbuf::sync() { return wrapped_->pubsync() == 0 ? 0 : -1; }

std::streamsize logbuf::xsputn(const char* s, std::streamsize n) {
  if (state().log_file.is_open()) state().log_file.sputn(s, n);
  return wrapped_->sputn(s, n);
}

logbuf::int_type logbuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (state().log_file.is_open()) state().log_file.sputc(traits_type::to_char_type(c));
  return wrapped_->sputc(traits_type::to_char_type(c));
}

void init(const std::string& path) {
  logger_state& st = state();
  if (st.saved_error_buffer != nullptr) return;
  if (!path.empty()) st.log_file.open(path);
  st.saved_error_buffer = std::cerr.rdbuf();
  st.saved_output_buffer = std::cout.rdbuf();
  st.error_tee = std::make_unique<logbuf>(st.saved_error_buffer);
  st.output_tee = std::make_unique<logbuf>(st.saved_output_buffer);
  std::cerr.rdbuf(st.error_tee.get());
  std::cout.rdbuf(st.output_tee.get());
}

void cleanup() {
  logger_state& st = state();
  if (st.saved_error_buffer != nullptr) {
    std::cerr.rdbuf(st.saved_error_buffer);
    st.saved_error_buffer = nullptr;
  }
  if (st.saved_output_buffer != nullptr) {
    std::cout.rdbuf(st.saved_output_buffer);
    st.saved_output_buffer = nullptr;
  }
  st.error_tee.reset();
  st.output_tee.reset();
  st.log_file.close();
}

void log_input(std::string_view line) { state().log_file.write_line(line); }

void log_only(std::string_view line) { state().log_file.write_line(line); }

std::ostream& debug_stream() { return state().debug_on_stderr ? std::cerr : state().log_stream; }

bool debug_to_stderr() { return state().debug_on_stderr; }

void set_debug_to_stderr(bool on) { state().debug_on_stderr = on; }

bool log_file_open() { return state().log_file.is_open(); }

}  // namespace varnik::logger
