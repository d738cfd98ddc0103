/*
 * Runs self-play on several threads and writes the results as numbered piece files, or prints the
 * records of one such file. run_datagen loads the book, checks the folder's settings, counts what
 * is already there and starts the workers. Each worker claims an index from the shared run_state,
 * makes the piece, writes it and reports it finished, until claim gives none. Meanwhile the
 * calling thread waits on the same state and prints progress. Pieces found in the folder are
 * skipped, which is how a run resumes.
 */
#include "datagen/datagen_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "datagen/game_search.h"
#include "datagen/piece_file.h"
#include "datagen/piece_maker.h"

namespace varnik {

namespace {

constexpr std::uint64_t most_pieces = 100000;  // five digits in a piece's name

using clock_type = std::chrono::steady_clock;

// The settings file beside the pieces: written by the first run, compared by every later one.
bool settings_match(const datagen_options& options, std::ostream& errors) {
  // Named after the seed, as in "7.settings", so pieces of several seeds can share a folder, each
  // with its own settings.
  const std::filesystem::path path =
      std::filesystem::path(options.out) / (std::to_string(options.games.seed) + ".settings");
  const std::string line = settings_line(options.games);
  std::ifstream existing(path);
  if (existing) {
    std::string kept;
    std::getline(existing, kept);
    // getline drops the newline written below, so the bare lines compare equal.
    if (kept == line) return true;
    errors << "varnik-datagen: " << options.out << " holds pieces of seed " << options.games.seed
           << " made with other settings:\n  " << kept << "\nnot:\n  " << line << std::endl;
    return false;
  }
  std::ofstream written(path);
  written << line << '\n';
  return true;
}

// What the workers share: the next piece to consider, the totals and the first failure.
class run_state {
 public:
  run_state(const datagen_options& options, std::uint64_t last_piece, std::uint64_t positions_before)
      : options_(options), last_piece_(last_piece), complete_positions_(positions_before) {}

  // The next missing piece, none once the run has all it needs or has failed.
  std::optional<std::uint64_t> claim() {
    // Held during the whole search for a missing piece, so no index goes to two workers.
    std::scoped_lock lock(mutex_);
    while (failure_.empty() && next_ < last_piece_) {
      // Counts complete pieces only. Workers still busy when the target is reached finish their
      // pieces, so the total can pass it.
      if (options_.positions != 0 && complete_positions_ >= options_.positions) break;
      const std::uint64_t index = next_++;
      // A negative count marks a piece that is still to be made; others are passed over.
      if (piece_record_count(options_.out, piece_name(options_.games.seed, index)) < 0) return index;
    }
    return std::nullopt;
  }

  void finished(std::uint64_t records) {
    std::scoped_lock lock(mutex_);
    complete_positions_ += records;
    ++pieces_made_;
  }

  void fail(const std::string& message) {
    std::scoped_lock lock(mutex_);
    // Keeps the first message. A non-empty failure also makes claim return nothing, so the other
    // workers stop after their current piece.
    if (failure_.empty()) failure_ = message;
  }

  void worker_done() {
    std::scoped_lock lock(mutex_);
    // Changed under the mutex that the waiting thread holds while testing, so the last worker's
    // signal cannot be missed.
    ++workers_done_;
    changed_.notify_all();
  }

  // Waits up to the interval, or until every worker is done; true then.
  bool wait_for_workers(unsigned workers, std::chrono::seconds interval) {
    std::unique_lock lock(mutex_);
    // The predicate filters out spurious wake-ups, and its value is also the result when the
    // interval runs out.
    return changed_.wait_for(lock, interval, [&] { return workers_done_ == workers; });
  }

  std::uint64_t pieces_made() {
    std::scoped_lock lock(mutex_);
    return pieces_made_;
  }
  std::uint64_t complete_positions() {
    std::scoped_lock lock(mutex_);
    return complete_positions_;
  }
  std::string failure() {
    std::scoped_lock lock(mutex_);
    return failure_;
  }

  // Atomic because workers pass its address to make_piece and the progress report reads it, both
  // without the mutex.
  std::atomic<std::uint64_t> positions_made{0};  // this run's, piece complete or not

 private:
  // A reference, so the options must outlive this object.
  const datagen_options& options_;
  const std::uint64_t last_piece_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t next_ = 0;
  std::uint64_t complete_positions_;
  std::uint64_t pieces_made_ = 0;
  unsigned workers_done_ = 0;
  std::string failure_;
};

void work(const datagen_options& options, run_state& state) {
  // One searcher per worker, reused for all its pieces and not shared between threads.
  game_searcher searcher(options.games.hash_mib);
  while (const std::optional<std::uint64_t> index = state.claim()) {
    const std::vector<training_record> records = make_piece(searcher, options.games, *index, &state.positions_made);
    std::string error;
    if (!write_piece(options.out, piece_name(options.games.seed, *index), records, error)) {
      state.fail(error);
      // Leaves the loop but not the function: worker_done must still run, or run_datagen would
      // wait forever.
      break;
    }
    // Only after the write has succeeded, so the totals cover pieces that are in the folder.
    state.finished(records.size());
  }
  state.worker_done();
}

std::string hours_minutes_seconds(double seconds) {
  const auto whole = static_cast<std::uint64_t>(std::max(0.0, seconds));
  std::ostringstream text;
  // 3725 seconds give "1h02m05s". The fill character persists, while the width has to be set again
  // for each number.
  text << whole / 3600 << 'h' << std::setw(2) << std::setfill('0') << whole / 60 % 60 << 'm' << std::setw(2)
       << whole % 60 << 's';
  return text.str();
}

struct run_plan {
  std::uint64_t last_piece = 0;  // pieces 0 .. last_piece - 1 are considered
  std::uint64_t missing = 0;  // of them, not yet in the folder
  std::uint64_t positions_before = 0;  // in the complete pieces already there
};

run_plan plan_run(const datagen_options& options) {
  run_plan plan;
  // With only a position target there is no piece count, so every possible index is considered and
  // claim ends the run.
  plan.last_piece = options.pieces != 0 ? options.pieces : most_pieces;
  for (std::uint64_t index = 0; index < plan.last_piece; ++index) {
    const std::int64_t count = piece_record_count(options.out, piece_name(options.games.seed, index));
    if (count < 0) ++plan.missing;
    else plan.positions_before += static_cast<std::uint64_t>(count);
  }
  return plan;
}

void report_progress(const datagen_options& options, const run_plan& plan, run_state& state, double seconds,
                     std::ostream& progress) {
  const std::uint64_t made = state.positions_made.load();
  // Only positions made by this run count towards the speed; those found at the start are added to
  // the printed total alone.
  const double rate = seconds > 0 ? static_cast<double>(made) / seconds : 0;
  const std::uint64_t pieces_made = state.pieces_made();
  std::ostringstream line;
  line << "datagen: " << static_cast<std::uint64_t>(rate) << " positions/s, " << plan.positions_before + made;
  // Negative means no estimate yet and prints as "?".
  double left = -1;
  if (options.positions != 0) {
    line << " of " << options.positions << " positions, " << pieces_made << " pieces made";
    const std::uint64_t have = state.complete_positions();
    // Unfinished pieces still count as work to do: with 4000 of 10000 complete at 100 a second, 60
    // seconds are left.
    if (have >= options.positions) left = 0;
    else if (rate > 0) left = static_cast<double>(options.positions - have) / rate;
  } else {
    line << " positions, pieces " << pieces_made << "/" << plan.missing;
    // Also covers a run with nothing missing. Otherwise the average time per piece is projected: 3
    // of 12 pieces in 60 seconds leave 9 * 20 = 180 seconds.
    if (pieces_made == plan.missing) left = 0;
    else if (pieces_made > 0)
      left = seconds / static_cast<double>(pieces_made) * static_cast<double>(plan.missing - pieces_made);
  }
  line << ", time left " << (left < 0 ? std::string("?") : hours_minutes_seconds(left));
  progress << line.str() << std::endl;
}

}  // namespace

// Takes the options by value because the book's lines are loaded into them. Returns 2 for an
// unreadable book or differing settings, 1 when the folder or a piece cannot be written, 0
// otherwise.
int run_datagen(datagen_options options, std::ostream& progress) {
  std::string error;
  // Must come before settings_match, since the settings line includes the checksum of these lines.
  if (!options.book.empty() && !read_opening_lines(options.book, options.games.book_lines, error)) {
    progress << "varnik-datagen: " << error << std::endl;
    return 2;
  }
  std::error_code failed;
  std::filesystem::create_directories(options.out, failed);
  if (failed) {
    progress << "varnik-datagen: cannot make " << options.out << ": " << failed.message() << std::endl;
    return 1;
  }
  if (!settings_match(options, progress)) return 2;
  const run_plan plan = plan_run(options);
  progress << "datagen: seed " << options.games.seed << ", " << options.games.nodes << " nodes a move, "
           << options.threads << " threads, ";
  if (options.positions != 0) progress << "until " << options.positions << " positions";
  else progress << plan.missing << " of " << plan.last_piece << " pieces to make";
  progress << ", " << plan.positions_before << " positions already in " << options.out << std::endl;

  run_state state(options, plan.last_piece, plan.positions_before);
  const clock_type::time_point start = clock_type::now();
  std::vector<std::thread> workers;
  // std::thread copies its arguments; the wrappers make all workers use this one state.
  for (unsigned t = 0; t < options.threads; ++t) workers.emplace_back(work, std::cref(options), std::ref(state));
  // Each interval that passes with workers still running prints one progress line.
  while (!state.wait_for_workers(options.threads, std::chrono::seconds(options.progress_seconds)))
    report_progress(options, plan, state, std::chrono::duration<double>(clock_type::now() - start).count(), progress);
  // state and options are locals that the threads refer to, so they must all end before this
  // function returns.
  for (std::thread& worker : workers) worker.join();
  // Gives the final totals, even when the run was shorter than one interval.
  report_progress(options, plan, state, std::chrono::duration<double>(clock_type::now() - start).count(), progress);

  const std::string failure = state.failure();
  if (!failure.empty()) {
    progress << "varnik-datagen: " << failure << std::endl;
    return 1;
  }
  return 0;
}

int dump_piece(const datagen_options& options, std::ostream& out, std::ostream& errors) {
  std::vector<training_record> records;
  std::string error;
  if (!read_records(options.dump_file, records, error)) {
    errors << "varnik-datagen: " << error << std::endl;
    return 1;
  }
  // Asking for more records than the file holds prints them all; 0 prints just the total.
  const std::uint64_t shown = std::min<std::uint64_t>(options.dump_count, records.size());
  for (std::uint64_t i = 0; i < shown; ++i) out << sample_text(unpack_record(records[i])) << '\n';
  out << records.size() << " records" << std::endl;
  return 0;
}

}  // namespace varnik
