#pragma once
// Drives the command loop through string streams with a small, single-threaded configuration.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"
#include "xboard/command_loop.h"

namespace varnik::xboard_testing {

inline void init_tables_once() { testing_support::init_chess_tables(); }

inline void make_small(config& conf) {
  conf.memory = 4;
  conf.pawn_hash_size = 1;
  conf.thread_count = 1;
  conf.use_book = false;
}

// An output stream that the thinking thread may write while the test reads it.
class shared_output : public std::streambuf {
 public:
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  // Waits until `needle` appears after position `from`; returns its position or npos.
  std::size_t wait_for(const std::string& needle, std::size_t from = 0, int timeout_ms = 20000) {
    std::unique_lock lock(mutex_);
    std::size_t found = std::string::npos;
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      found = text_.find(needle, from);
      return found != std::string::npos;
    });
    return found;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    {
      std::lock_guard lock(mutex_);
      text_.append(s, static_cast<std::size_t>(n));
    }
    changed_.notify_all();
    return n;
  }
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
};

// A loop driven line by line while its thinking thread runs.
class live_session {
 public:
  live_session() : out(&sink) {
    init_tables_once();
    make_small(conf);
    loop = std::make_unique<command_loop>(conf, out);
  }
  ~live_session() { loop.reset(); }

  bool send(const std::string& line) { return loop->handle_line(line); }
  // Position just past the first occurrence of `needle` after `from`, or npos after the timeout.
  std::size_t wait_for(const std::string& needle, std::size_t from = 0, int timeout_ms = 20000) {
    const std::size_t at = sink.wait_for(needle, from, timeout_ms);
    return at == std::string::npos ? at : at + needle.size();
  }
  // The rest of the line that starts at `at`.
  std::string line_at(std::size_t at) {
    const std::string text = sink.text();
    return text.substr(at, text.find('\n', at) - at);
  }

  config conf;
  shared_output sink;
  std::ostream out;
  std::unique_ptr<command_loop> loop;
};

// One loop fed whole transcripts; after run() the input has ended, so nothing thinks any more.
class transcript {
 public:
  transcript() {
    init_tables_once();
    make_small(conf);
    loop = std::make_unique<command_loop>(conf, out);
  }

  // Every line of `input`, then end of input; returns what the loop wrote during this run.
  std::string run(const std::string& input) {
    std::istringstream in(input);
    const std::size_t before = out.str().size();
    loop->run(in, "");
    return out.str().substr(before);
  }

  const game_state& game() const { return loop->game(); }
  const setting_values& settings() const { return loop->thinker().settings(); }
  std::string fen() const { return position_to_fen(settings().chess960, game().pos()); }

  config conf;
  std::ostringstream out;
  std::unique_ptr<command_loop> loop;
};

}  // namespace varnik::xboard_testing
