// Power cuts rebuilt from one traced run, as a crash test's fault-injecting file system does. A
// program runs once to its end under strace, which records every call that changes a file
// (opens that create or truncate, writes, syncs, renames, removals, truncations) with the
// bytes written and the path of each descriptor. Replaying the calls over a copy of the site
// taken before the run gives, after each call, what a power cut there would leave on disk:
//
// - a file as it was at its last fsync or fdatasync (or, opened O_SYNC, O_DSYNC or O_DIRECT, at
//   its last write);
// - a name created, removed or renamed only once its directory was fsynced; a file whose name
//   never reached the disk is lost with everything written to it;
// - a device (a spool file standing for a printer or a drawer) as far as it was written: what a
//   printer printed or a drawer did stays done.
//
// The states differ only after a sync, a directory sync or a device write; each different one
// is a cut point, which Rebuild puts in the site directory (the same directory, so any path a
// file holds still names it) for the next start.
//
// strace rather than a seam in the file layer: the programs run as they ship, children (the
// tab sorter, operator maintenance) included, and a sync left out of any layer, the C library's
// included, shows. A call on a site file that the model does not know is a problem the test
// reports, never a guess.
#ifndef VELP_TESTS_POWER_CUT_H_
#define VELP_TESTS_POWER_CUT_H_

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velp::testing {

// strace's arguments up to the traced program: follows children, writes to `log` the calls
// the model replays, every byte written in full.
std::vector<std::string> PowerCutTraceCommand(const std::string& log);

// The number of whole lines `log` holds now: where a traced run stands, for a mark a test
// takes while it drives the program.
size_t LogLinesNow(const std::string& log);

// One file or directory of a cut's site, by its path below the site directory.
struct CutEntry {
  enum Kind { kFile, kDirectory, kSymlink } kind = kFile;
  std::string bytes;  // a file's contents, a symlink's target
  unsigned mode = 0644;
  bool operator==(const CutEntry&) const = default;
};

struct CutPoint {
  // The log line of the call after which this state holds (0: before the run) and of the next
  // call that changes it (SIZE_MAX: none). A mark taken before `until` was shown while this
  // state was what a cut would leave.
  size_t from = 0;
  size_t until = 0;
  std::string after;  // the call, for a failure message: "fdatasync tapes/a122326.TAP"
  std::map<std::string, CutEntry> site;
};

// What the traced programs wrote to a terminal, and the log line that says so.
struct TerminalWrite {
  size_t line = 0;
  std::string bytes;
};

class PowerCutModel {
 public:
  // Takes the files of `root` as they are now, all on disk. Writes to the files named in
  // `devices` (paths below `root`) are printed at once.
  explicit PowerCutModel(std::string root, std::set<std::string> devices = {});
  ~PowerCutModel();
  PowerCutModel(const PowerCutModel&) = delete;
  PowerCutModel& operator=(const PowerCutModel&) = delete;

  // Replays the log of a run that started in `root`.
  void Replay(const std::string& log_text);

  // The states a cut can leave, in order, the first the site before the run.
  const std::vector<CutPoint>& points() const { return points_; }
  // Calls on site files that the model could not follow; a run with any is not to be trusted.
  const std::vector<std::string>& problems() const { return problems_; }
  // The calls replayed that touch a site file (writes, syncs, renames, ...).
  size_t calls() const { return calls_; }
  // Every write to a terminal (/dev/pts/...), in order: what the screen showed, and when.
  const std::vector<TerminalWrite>& terminal() const { return terminal_; }

  // Empties `root` and puts in it what `point` leaves.
  void Rebuild(const CutPoint& point) const;

 private:
  struct State;
  void Call(size_t line, int pid, const std::string& name, const std::string& args,
            const std::string& result);
  void StateMayHaveChanged(size_t line, const std::string& after);

  std::string root_;
  std::unique_ptr<State> state_;
  std::vector<CutPoint> points_;
  std::vector<std::string> problems_;
  std::vector<TerminalWrite> terminal_;
  size_t calls_ = 0;
};

}  // namespace velp::testing

#endif  // VELP_TESTS_POWER_CUT_H_
