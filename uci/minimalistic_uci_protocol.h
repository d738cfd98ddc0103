#pragma once
// The UCI wire protocol: reads commands, checks and splits them, calls the engine, writes replies.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "uci/engine_interface.h"
#include "uci/gui_interface.h"

namespace varnik::uci {

class minimalistic_uci_protocol : public gui_interface {
 public:
  // Standard input, output and error.
  minimalistic_uci_protocol();
  // Other streams, for driving the protocol from a test.
  minimalistic_uci_protocol(std::istream& in, std::ostream& out, std::ostream& err);

  void set_engine_interface(engine_interface* engine) override;
  void tell_best_move(const std::string& best_move, const std::string& ponder_move) override;
  void tell_info(const info_list& info) override;
  void complain(const std::string& line) override;  // one whole line on the error stream

  // Returns on "quit" or at the end of input.
  void run(bool uci_already_received);
  // The answer to "uci": identification, option list, "uciok".
  void init();

  bool connected() const { return connected_; }

 private:
  // Returns false when the loop must end ("quit").
  bool handle_connected(const std::string& line);
  void handle_not_connected(const std::string& line);
  // tokens: those after the command word; text: the line after the command word, as given.
  void handle_position(const std::vector<std::string>& tokens, const std::string& text);
  void handle_go(const std::vector<std::string>& tokens);
  void handle_setoption(const std::vector<std::string>& tokens, const std::string& text);

  void write_line(const std::string& line);  // one whole reply on the output stream

  engine_interface* callbacks_ = nullptr;
  bool connected_ = false;

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  mutex write_mutex_;  // held only while one line is written
};

// The tokens of a command line: any run of blanks and tabs separates two.
std::vector<std::string> split_uci_tokens(const std::string& line);
}  // namespace varnik::uci
