// The power-cut model: strace's lines (-f -y -xx) read back into calls, and the calls replayed
// on a tree of files that keeps, beside what a reader sees, what is on disk.
#include "tests/power_cut.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "tests/test_util.h"

namespace velp::testing {
namespace {

namespace fs = std::filesystem;

// The value Linux gives AT_FDCWD. Being negative it matches no entry of a process's descriptor
// table, whose keys come from calls that succeeded.
constexpr int kAtFdCwd = -100;

// --- strace's text ---

// The bytes of a string strace printed in hexadecimal ("\x41\x42"), from its opening quote.
// `cut` says whether strace left the rest out ("..." after the quote).
std::string HexString(std::string_view text, bool* cut = nullptr) {
  std::string out;
  size_t i = text.find('"');
  if (i == std::string_view::npos) return out;
  // With i on the backslash of \x41, the two digits are at i + 2 and i + 3. Adding 3 here and 1 in
  // the loop header steps over all four characters. Any other character is taken as it stands.
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  // i rests on the closing quote, or at the end of the text when there is none. The min keeps
  // substr within range in that case, where it would otherwise throw.
  if (cut != nullptr) *cut = text.substr(std::min(i + 1, text.size())).starts_with("...");
  return out;
}

// Every string of a token in its order, joined: the buffers of an iovec list.
std::string AllHexStrings(std::string_view text) {
  std::string out;
  // The next quote can be taken as the end of a string because -xx prints each byte in
  // hexadecimal, so a quote within the data appears as \x22. The list [{iov_base="\x41",
  // iov_len=1}, {iov_base="\x42", iov_len=1}] gives "AB".
  for (size_t i = 0; (i = text.find('"', i)) != std::string_view::npos;) {
    const size_t end = text.find('"', i + 1);
    if (end == std::string_view::npos) break;
    out += HexString(text.substr(i, end - i + 1));
    i = end + 1;
  }
  return out;
}

// A descriptor as -y shows it: "3<\x2f...>" (the path in hexadecimal), "AT_FDCWD<...>".
struct FdText {
  // ParseFd puts INT_MIN here when the text does not start with a number that fits an int. Call
  // uses that to tell such a result from a plain -1.
  int fd = -1;
  std::string path;  // "" without a path
  bool deleted = false;
};

// Also used on the result of a call, with or without a path: "3<\x2f\x61>" gives 3 and "/a", while
// "-1 ENOENT (...)" gives -1, since stoi stops at the first character that is no digit.
FdText ParseFd(std::string_view text) {
  FdText out;
  const size_t open = text.find('<');
  const std::string_view number = text.substr(0, open);
  if (number == "AT_FDCWD") {
    out.fd = kAtFdCwd;
  } else {
    try {
      out.fd = std::stoi(std::string(number));
    } catch (const std::exception&) {
      out.fd = INT_MIN;
    }
  }
  if (open != std::string_view::npos) {
    const size_t close = text.find('>', open);
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    // Hexadecimal only for a path: a socket or pipe is shown as it is ("socket:[12]").
    if (inside.starts_with("\\x")) out.path = HexString("\"" + std::string(inside) + "\"");
    // The mark follows the closing bracket. It matters because the path of a deleted file may by
    // now be the name of another one, so it must not be looked up in the tree.
    out.deleted = text.substr(close + 1).starts_with("(deleted)");
  }
  return out;
}

// The arguments of a call, split at the commas outside strings, brackets and decorations.
std::vector<std::string> SplitArgs(std::string_view args) {
  // For 3<\x2f\x61>, [{iov_base="\x41", iov_len=1}], 1 the result has three entries: the comma
  // before iov_len is met at depth 2 and stays in its argument. One space after a splitting comma
  // is dropped, so arguments can be compared directly with flag names.
  std::vector<std::string> out;
  int depth = 0;
  bool quoted = false;
  std::string cur;
  for (size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    if (quoted) {
      if (c == '\\' && i + 1 < args.size()) {
        cur += c;
        cur += args[++i];
        continue;
      }
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      // The decoration is copied in one piece, so a bracket, comma or quote inside it changes
      // neither the depth nor the quoting.
      const size_t close = args.find('>', i);
      if (close == std::string_view::npos) break;
      cur.append(args.substr(i, close - i + 1));
      i = close;
      continue;
    } else if (c == '[' || c == '{' || c == '(') {
      ++depth;
    } else if (c == ']' || c == '}' || c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      if (i + 1 < args.size() && args[i + 1] == ' ') ++i;
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The end of a call's arguments: the parenthesis that closes the one at `open`.
size_t ClosingParen(std::string_view line, size_t open) {
  // The first ')' cannot simply be taken: strings, decorations and nested lists may hold others,
  // and an error text after the result has its own. Text that ends before the call is closed gives
  // npos, and Replay then skips the line.
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      const size_t close = line.find('>', i);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0 && c == ')') return i;
    }
  }
  return std::string_view::npos;
}

// Compares whole names between bars, so MAP_SHARED is not found in MAP_SHARED_VALIDATE. In
// "O_WRONLY|O_CREAT", 16 characters long, the pieces start at 0 and 9; after the second, i becomes
// 17 and the loop ends.
bool HasFlag(std::string_view flags, std::string_view flag) {
  for (size_t i = 0; i <= flags.size();) {
    const size_t bar = std::min(flags.find('|', i), flags.size());
    if (flags.substr(i, bar - i) == flag) return true;
    i = bar + 1;
  }
  return false;
}

// Base 0 reads decimal as well as 0x numbers. Text without a number, such as the "?" strace prints
// for an unknown result, gives LLONG_MIN, which Call treats like a failure because it is negative.
long long Number(const std::string& text) {
  try {
    return std::stoll(text, nullptr, 0);
  } catch (const std::exception&) {
    return LLONG_MIN;
  }
}

// Works on the text alone, "/a/./b/../c" becoming "/a/c". The disk must not be asked, since during
// a replay the real directory need not match the model's tree at that line.
std::string Normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

}  // namespace

// The parsers depend on these options: -y gives the paths in ParseFd, -xx the hexadecimal strings,
// and -s sets how many bytes of a string are printed before strace cuts it, which apply_write
// reports. A call newly handled in Call must also be added to the trace list, or it never reaches
// the log.
std::vector<std::string> PowerCutTraceCommand(const std::string& log) {
  return {"strace",
          "-f",
          "-y",
          "-xx",
          "-s",
          "4000000",
          "-o",
          log,
          "-e",
          "trace=open,openat,creat,close,dup,dup2,dup3,fcntl,write,pwrite64,writev,pwritev,"
          "pwritev2,lseek,ftruncate,truncate,fallocate,fsync,fdatasync,sync,syncfs,rename,"
          "renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,link,linkat,symlink,"
          "symlinkat,chdir,fchdir,clone,clone3,fork,vfork,execve,mmap,copy_file_range,sendfile,"
          "splice"};
}

size_t LogLinesNow(const std::string& log) {
  std::ifstream in(log, std::ios::binary);
  size_t lines = 0;
  char buf[65536];
  // The last block is usually shorter than the buffer, which makes read fail although bytes
  // arrived; gcount lets that block be counted before the loop ends.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    lines += static_cast<size_t>(std::count(buf, buf + in.gcount(), '\n'));
  }
  return lines;
}

// --- The tree ---

struct PowerCutModel::State {
  // Bytes and names reach the disk separately: syncing a file copies data to synced, and syncing a
  // directory copies entries to durable_entries. A new file therefore survives a cut only when its
  // directory was synced too, and with the bytes of its own last sync.
  struct Node {
    CutEntry::Kind kind = CutEntry::kFile;
    std::string data;    // what a reader sees
    std::string synced;  // what is on disk
    unsigned mode = 0644;
    bool device = false;
    std::map<std::string, int> entries;          // a directory's names as a reader sees them
    std::map<std::string, int> durable_entries;  // and as they are on disk
  };
  // An open file description, shared by the descriptors dup and fork make of it.
  struct Description {
    // The offset and the flags live here and not in Fd, so a write or lseek through one descriptor
    // moves the position for its duplicates and for a forked child. Close-on-exec belongs to the
    // single descriptor and is kept in Fd.
    int node = -1;  // -1: a file outside the site
    long long offset = 0;
    bool append = false;
    bool sync = false;
    bool offset_known = true;
  };
  struct Fd {
    std::shared_ptr<Description> description;
    bool cloexec = false;
  };
  struct Process {
    std::map<int, Fd> fds;
    std::string cwd;
    std::string pending;  // the start of a call strace left unfinished
  };

  // A node's index is its identity, and 0 is the site directory. Nodes are never taken out, even
  // after their last name is removed, because durable_entries or an open description may still
  // refer to them.
  std::vector<Node> nodes;
  std::map<int, Process> processes;
  std::set<std::string> devices;

  // Where `path` (absolute, normal) lies below the root: its components, or nullopt outside.
  std::optional<std::vector<std::string>> Below(const std::string& root,
                                                const std::string& path) const {
    // With root "/s", "/s/tapes/a" gives {"tapes", "a"}, "/s" itself gives an empty list, and "/t"
    // becomes "../t" and so nullopt. Callers must tell the empty list, which is the root, from
    // nullopt.
    const fs::path rel = fs::path(path).lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    std::vector<std::string> parts;
    for (const fs::path& p : rel) {
      if (p != ".") parts.push_back(p.string());
    }
    return parts;
  }

  // The node a reader reaches by `parts`, or -1; `parent` gets the directory of the last part
  // (-1 when that is missing too).
  int Walk(const std::vector<std::string>& parts, int* parent = nullptr) const {
    // For "tapes/new" with tapes present the result is -1 and the parent is tapes, which is what
    // creating a file needs. For "gone/new" both are -1. An empty list gives node 0 with parent
    // -1, as the root has no directory in the model.
    int at = 0;
    int up = -1;
    for (const std::string& part : parts) {
      up = at;
      if (at < 0 || nodes[at].kind != CutEntry::kDirectory) {
        if (parent != nullptr) *parent = -1;
        return -1;
      }
      const auto it = nodes[at].entries.find(part);
      at = it == nodes[at].entries.end() ? -1 : it->second;
    }
    if (parent != nullptr) *parent = up;
    return at;
  }

  // The push_back may move the whole vector, so a Node reference taken before this call must not
  // be used after it. Keep the index instead.
  int Add(CutEntry::Kind kind, unsigned mode) {
    Node n;
    n.kind = kind;
    n.mode = mode;
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }

  // Follows durable_entries alone, so it lists what a power cut at this moment would leave. A file
  // renamed without a directory sync still shows under its old durable name, and a file synced
  // under a name that was never synced does not show at all.
  void Durable(int dir, const std::string& prefix, std::map<std::string, CutEntry>* out) const {
    for (const auto& [name, id] : nodes[dir].durable_entries) {
      const Node& n = nodes[id];
      const std::string path = prefix.empty() ? name : prefix + "/" + name;
      (*out)[path] = CutEntry{n.kind, n.kind == CutEntry::kDirectory ? "" : n.synced, n.mode};
      if (n.kind == CutEntry::kDirectory) Durable(id, path, out);
    }
  }
};

// Must run before the traced program changes the site, since what it finds is taken as the state
// on disk. The root is made canonical because the paths strace prints with -y are already resolved
// and are compared with it as text.
PowerCutModel::PowerCutModel(std::string root, std::set<std::string> devices)
    : root_(fs::canonical(root).string()), state_(std::make_unique<State>()) {
  State& s = *state_;
  s.devices = std::move(devices);
  s.Add(CutEntry::kDirectory, 0755);
  // The site as it stands, all of it on disk.
  std::map<std::string, int> ids = {{"", 0}};
  // The iterator yields a directory before its contents, so the parent's id is already in the map
  // when ids.at asks for it. A name directly in the site has the parent path "", which is node 0.
  for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path rel = it->path().lexically_relative(root_);
    const fs::file_status st = it->symlink_status();
    const unsigned mode = static_cast<unsigned>(st.permissions() & fs::perms::mask);
    int id = -1;
    // Asked first and with symlink_status, so a link is kept as a link with its target text and is
    // not read as the file it points to.
    if (fs::is_symlink(st)) {
      id = s.Add(CutEntry::kSymlink, 0777);
      s.nodes[id].data = fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      id = s.Add(CutEntry::kDirectory, mode);
    } else {
      id = s.Add(CutEntry::kFile, mode);
      s.nodes[id].data = ReadFileBytes(it->path().string());
      s.nodes[id].device = s.devices.count(rel.string()) > 0;
    }
    s.nodes[id].synced = s.nodes[id].data;
    const int parent = ids.at(rel.parent_path().string());
    s.nodes[parent].entries[rel.filename().string()] = id;
    s.nodes[parent].durable_entries[rel.filename().string()] = id;
    ids[rel.string()] = id;
  }
  // This point is there from the start, so points_ is never empty and StateMayHaveChanged can use
  // back() without a test.
  CutPoint first;
  first.from = 0;
  first.until = SIZE_MAX;
  first.after = "nothing (the site before the run)";
  s.Durable(0, "", &first.site);
  points_.push_back(std::move(first));
}

// Defined here because State is complete only in this file, and destroying it through its pointer
// needs the complete type.
PowerCutModel::~PowerCutModel() = default;

void PowerCutModel::StateMayHaveChanged(size_t line, const std::string& after) {
  CutPoint point;
  point.from = line;
  point.until = SIZE_MAX;
  point.after = after;
  state_->Durable(0, "", &point.site);
  if (point.site == points_.back().site) return;
  points_.back().until = line;
  points_.push_back(std::move(point));
}

// Feeds the calls to Call in log order. Every line is counted, also the skipped ones, so the
// numbers in points, problems and terminal output match the log itself.
void PowerCutModel::Replay(const std::string& log_text) {
  std::istringstream in(log_text);
  std::string raw;
  size_t line = 0;
  std::optional<int> first_pid;
  while (std::getline(in, raw)) {
    ++line;
    // "PID  name(args) = result", the pid left out when only one process was traced.
    size_t at = 0;
    // Stays 0 when the line has no pid, so a log of one process is kept under that key.
    int pid = 0;
    while (at < raw.size() && std::isdigit(static_cast<unsigned char>(raw[at]))) {
      pid = pid * 10 + (raw[at++] - '0');
    }
    while (at < raw.size() && raw[at] == ' ') ++at;
    std::string text = raw.substr(at);
    if (text.starts_with("---") || text.starts_with("+++")) continue;
    State& s = *state_;
    // Has to be read before the next statement, because operator[] creates the missing entry.
    const bool known = s.processes.count(pid) > 0;
    State::Process& p = s.processes[pid];
    if (!known) {
      // A child's calls may come before its parent's fork returns: it starts from the one
      // process whose fork is still under way, or, the first of all, in the site.
      p.cwd = root_;
      for (const auto& [other, q] : s.processes) {
        if (other == pid || q.pending.empty()) continue;
        if (q.pending.starts_with("clone") || q.pending.starts_with("fork") ||
            q.pending.starts_with("vfork")) {
          p.fds = q.fds;
          p.cwd = q.cwd;
        }
      }
      if (!first_pid) first_pid = pid;
    }
    // The call is held back until its resumed line, as its result is not known yet. Its effect is
    // then dated by that later line.
    if (const size_t u = text.find(" <unfinished ...>"); u != std::string::npos) {
      p.pending = text.substr(0, u);
      continue;
    }
    if (text.starts_with("<... ")) {
      const size_t resumed = text.find(" resumed>");
      if (resumed == std::string::npos) continue;
      // " resumed>" is 9 characters long. A held "fsync(3<...>" and a later "<... fsync resumed>)
      // = 0" join to "fsync(3<...>) = 0", which is parsed like an uninterrupted call.
      text = p.pending + text.substr(resumed + 9);
      p.pending.clear();
    }
    const size_t open = text.find('(');
    if (open == std::string::npos) continue;
    const size_t close = ClosingParen(text, open);
    if (close == std::string::npos) continue;
    const size_t eq = text.find(" = ", close);
    if (eq == std::string::npos) continue;
    Call(line, pid, text.substr(0, open), text.substr(open + 1, close - open - 1),
         text.substr(eq + 3));
  }
}

// Applies one finished call to the tree. Most calls change only what a reader sees; the disk view
// follows at a sync, at a synchronous write or at a write to a device. What the model cannot
// follow goes to problems_ instead of being guessed.
void PowerCutModel::Call(size_t line, int pid, const std::string& name, const std::string& args,
                         const std::string& result) {
  State& s = *state_;
  State::Process& p = s.processes[pid];
  const std::vector<std::string> a = SplitArgs(args);
  const FdText ret = ParseFd(result);
  // An lseek result of 3000000000 does not fit stoi, so ParseFd gives INT_MIN and Number reads it
  // as a long long. An address from mmap comes out as 0, which is enough to show success.
  const long long value = ret.fd == INT_MIN ? Number(result) : ret.fd;
  if (value < 0) return;  // a call that failed changed nothing
  auto arg = [&](size_t i) -> const std::string& {
    static const std::string none;
    return i < a.size() ? a[i] : none;
  };
  auto problem = [&](const std::string& what) {
    problems_.push_back("log line " + std::to_string(line) + ": " + name + ": " + what);
  };
  auto rel = [&](int node) -> std::string {
    // The path a reader reaches `node` by, for messages.
    std::vector<std::string> parts;
    // Nodes hold no link to their parent, so each step searches all directories for one that names
    // the node, up to node 0. The names are gathered from the leaf upward and reversed below. A
    // node that no directory names has lost its last name.
    for (int at = node; at != 0;) {
      bool found = false;
      for (size_t d = 0; d < s.nodes.size() && !found; ++d) {
        for (const auto& [n, id] : s.nodes[d].entries) {
          if (id == at) {
            parts.push_back(n);
            at = static_cast<int>(d);
            found = true;
            break;
          }
        }
      }
      if (!found) return "(a removed file)";
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
  };

  // A path argument against its directory (a descriptor's path, or the process's own).
  auto path_at = [&](const std::string& dir_arg, const std::string& path_arg) {
    const std::string path = HexString(path_arg);
    // As in the kernel, an absolute path ignores the directory argument. A relative one is joined
    // to the path -y shows for the descriptor, or to the process's own directory when there is
    // none.
    if (!path.empty() && path[0] == '/') return Normal(path);
    std::string dir = p.cwd;
    if (!dir_arg.empty()) {
      const FdText d = ParseFd(dir_arg);
      if (!d.path.empty()) dir = d.path;
    }
    return Normal(dir + "/" + path);
  };

  // The description of descriptor text `fd_arg`: the one its open made, or, for a descriptor
  // opened before the trace saw it, one made from the path -y gives.
  auto description = [&](const std::string& fd_arg) -> std::shared_ptr<State::Description> {
    // A description made from the path has no known offset. A plain write through it is reported
    // as a problem unless it appends, while a write with its own offset can still be placed.
    const FdText f = ParseFd(fd_arg);
    if (const auto it = p.fds.find(f.fd); it != p.fds.end()) return it->second.description;
    auto d = std::make_shared<State::Description>();
    d->offset_known = false;
    if (!f.path.empty() && !f.deleted) {
      if (const auto parts = s.Below(root_, Normal(f.path))) d->node = s.Walk(*parts);
    }
    return d;
  };

  // Bytes for a device count as on disk as soon as they are written, so each such write can start
  // a new cut point. For an ordinary file this just counts the call.
  auto written = [&](int node, const std::string& after) {
    State::Node& n = s.nodes[node];
    ++calls_;
    if (n.device) {
      n.synced = n.data;
      StateMayHaveChanged(line, after);
    }
  };

  // The count is the call's result, not the length asked for: a write of 10 bytes that returned 4
  // stores the first 4. The position is the given offset, else the end of the file for an
  // appending description, else the description's own offset.
  auto apply_write = [&](State::Description& d, std::optional<long long> at,
                         const std::string& bytes, long long count, bool cut) {
    if (d.node < 0) {
      // Output to a terminal is outside the site but is kept with its log line, so it can be set
      // against the cut points by line number.
      if (ParseFd(arg(0)).path.starts_with("/dev/pts/")) {
        terminal_.push_back({line, bytes.substr(0, static_cast<size_t>(count))});
      }
      return;
    }
    State::Node& n = s.nodes[d.node];
    if (n.kind != CutEntry::kFile) return;
    if (cut && static_cast<long long>(bytes.size()) < count) {
      return problem("strace left out part of the bytes written to " + rel(d.node));
    }
    long long pos = 0;
    if (at) {
      pos = *at;
    } else if (d.append) {
      pos = static_cast<long long>(n.data.size());
    } else if (!d.offset_known) {
      return problem("a write at an unknown offset of " + rel(d.node));
    } else {
      pos = d.offset;
    }
    const size_t end = static_cast<size_t>(pos + count);
    // A write past the end leaves a gap of zeros: 2 bytes at position 5 of a 3-byte file give end
    // 7, so the file grows to 7 and positions 3 and 4 stay zero.
    if (n.data.size() < end) n.data.resize(end, '\0');
    n.data.replace(static_cast<size_t>(pos), static_cast<size_t>(count), bytes, 0,
                   static_cast<size_t>(count));
    // A write with its own offset leaves the shared position where it was.
    if (!at) d.offset = pos + count;
    if (d.sync) n.synced = n.data;
    written(d.node, name + " " + rel(d.node));
    if (d.sync && !n.device) StateMayHaveChanged(line, name + " " + rel(d.node) + " (O_SYNC)");
  };

  // Copies both views of every node, so afterwards the disk holds exactly what a reader sees,
  // names included.
  auto sync_all = [&](const std::string& after) {
    for (State::Node& n : s.nodes) {
      n.synced = n.data;
      n.durable_entries = n.entries;
    }
    ++calls_;
    StateMayHaveChanged(line, after);
  };

  // Takes the name from the reader's view alone. The durable name stays until the directory is
  // synced, so a cut before that brings the file back.
  auto remove_name = [&](const std::string& path) {
    const auto parts = s.Below(root_, path);
    if (!parts) return;
    if (parts->empty()) return problem("the site directory itself removed");
    int parent = -1;
    if (s.Walk(*parts, &parent) < 0) return problem("no file " + path + " to remove");
    s.nodes[parent].entries.erase(parts->back());
    ++calls_;
  };

  // Returns the node already at the path if there is one, and -1 outside the site or without a
  // parent directory. The new name is visible to readers at once but waits for a sync of its
  // directory, except for a device.
  auto make_node = [&](const std::string& path, CutEntry::Kind kind, unsigned mode) -> int {
    const auto parts = s.Below(root_, path);
    if (!parts) return -1;
    int parent = -1;
    const int existing = s.Walk(*parts, &parent);
    if (existing >= 0) return existing;
    if (parent < 0 || parts->empty()) {
      problem("no directory for " + path);
      return -1;
    }
    const int id = s.Add(kind, mode);
    s.nodes[parent].entries[parts->back()] = id;
    const std::string r = fs::path(path).lexically_relative(root_).string();
    if (kind == CutEntry::kFile && s.devices.count(r)) {
      // A spool stands for a printer: its name is there as soon as the printer is.
      s.nodes[id].device = true;
      s.nodes[parent].durable_entries[parts->back()] = id;
    }
    ++calls_;
    return id;
  };

  if (name == "open" || name == "openat" || name == "creat") {
    const bool at = name == "openat";
    const std::string flags = name == "creat" ? "O_CREAT|O_WRONLY|O_TRUNC" : arg(at ? 2 : 1);
    // The path in the result is preferred because the kernel has already resolved links in it; the
    // arguments serve when strace shows none.
    const std::string path =
        ret.path.empty() ? path_at(at ? arg(0) : "", arg(at ? 1 : 0)) : Normal(ret.path);
    auto d = std::make_shared<State::Description>();
    if (s.Below(root_, path)) {
      int node = s.Walk(*s.Below(root_, path));
      if (node < 0) {
        if (!HasFlag(flags, "O_CREAT")) {
          problem("opened " + path + ", which the model does not hold");
        } else {
          node = make_node(path, CutEntry::kFile, 0644);
        }
      } else if (HasFlag(flags, "O_TRUNC") && s.nodes[node].kind == CutEntry::kFile) {
        // Empties only what a reader sees. The synced bytes stay, so a cut before the next sync
        // still finds the old contents.
        s.nodes[node].data.clear();
        ++calls_;
      }
      d->node = node;
      d->append = HasFlag(flags, "O_APPEND");
      d->sync = HasFlag(flags, "O_SYNC") || HasFlag(flags, "O_DSYNC") || HasFlag(flags, "O_DIRECT");
    }
    p.fds[static_cast<int>(value)] = {d, HasFlag(flags, "O_CLOEXEC")};
  } else if (name == "close") {
    p.fds.erase(ParseFd(arg(0)).fd);
  } else if (name == "dup" || name == "dup2" || name == "dup3" ||
             (name == "fcntl" && (arg(1) == "F_DUPFD" || arg(1) == "F_DUPFD_CLOEXEC"))) {
    // The new descriptor shares the description but not the close-on-exec mark, which is set only
    // by the variants that ask for it. With dup2 and dup3 it replaces whatever had that number.
    p.fds[static_cast<int>(value)] = {
        description(arg(0)),
        arg(1) == "F_DUPFD_CLOEXEC" || (name == "dup3" && HasFlag(arg(2), "O_CLOEXEC"))};
  } else if (name == "fcntl") {
    const int fd = ParseFd(arg(0)).fd;
    if (arg(1) == "F_SETFD" && p.fds.count(fd)) p.fds[fd].cloexec = arg(2) != "0";
    if (arg(1) == "F_SETFL") description(arg(0))->append = HasFlag(arg(2), "O_APPEND");
  } else if (name == "write") {
    bool cut = false;
    const std::string bytes = HexString(arg(1), &cut);
    apply_write(*description(arg(0)), std::nullopt, bytes, value, cut);
  } else if (name == "pwrite64") {
    bool cut = false;
    const std::string bytes = HexString(arg(1), &cut);
    apply_write(*description(arg(0)), Number(arg(3)), bytes, value, cut);
  } else if (name == "writev" || name == "pwritev" || name == "pwritev2") {
    const std::string bytes = AllHexStrings(arg(1));
    const bool cut = arg(1).find("\"...") != std::string::npos;
    std::optional<long long> at;
    if (name != "writev") at = Number(arg(3));
    apply_write(*description(arg(0)), at, bytes, value, cut);
  } else if (name == "lseek") {
    // The result of lseek counts from the start of the file however the move was asked for, so it
    // makes an unknown offset known.
    description(arg(0))->offset = value;
    description(arg(0))->offset_known = true;
  } else if (name == "ftruncate" || name == "truncate") {
    int node = -1;
    if (name == "ftruncate") {
      node = description(arg(0))->node;
    } else if (const auto parts = s.Below(root_, path_at("", arg(0)))) {
      node = s.Walk(*parts);
    }
    if (node >= 0) {
      s.nodes[node].data.resize(static_cast<size_t>(Number(arg(1))), '\0');
      ++calls_;
    }
  } else if (name == "fallocate") {
    const int node = description(arg(0))->node;
    if (node >= 0 && !HasFlag(arg(1), "FALLOC_FL_KEEP_SIZE")) {
      if (arg(1) != "0") return problem("fallocate " + arg(1) + " on " + rel(node));
      // The space reaches from the offset over the length and never shortens the file: offset 100
      // and length 50 make a 120-byte file 150 long and leave a 200-byte file alone.
      const size_t end = static_cast<size_t>(Number(arg(2)) + Number(arg(3)));
      if (s.nodes[node].data.size() < end) s.nodes[node].data.resize(end, '\0');
      ++calls_;
    }
  } else if (name == "fsync" || name == "fdatasync") {
    const int node = description(arg(0))->node;
    if (node < 0) return;
    State::Node& n = s.nodes[node];
    if (n.kind == CutEntry::kDirectory) {
      // Makes the names durable but not the bytes of the files they name; those need their own
      // sync.
      n.durable_entries = n.entries;
    } else {
      n.synced = n.data;
    }
    ++calls_;
    StateMayHaveChanged(line, name + " " + (node == 0 ? std::string(".") : rel(node)));
  } else if (name == "sync") {
    sync_all("sync");
  } else if (name == "syncfs") {
    if (description(arg(0))->node >= 0) sync_all("syncfs");
  } else if (name == "rename" || name == "renameat" || name == "renameat2") {
    const bool at = name != "rename";
    const std::string from = at ? path_at(arg(0), arg(1)) : path_at("", arg(0));
    const std::string to = at ? path_at(arg(2), arg(3)) : path_at("", arg(1));
    const auto f = s.Below(root_, from);
    const auto t = s.Below(root_, to);
    if (!f && !t) return;
    if (!f || !t) return problem("a rename into or out of the site: " + from + " to " + to);
    if (name == "renameat2" && HasFlag(arg(4), "RENAME_EXCHANGE")) {
      return problem("RENAME_EXCHANGE");
    }
    int from_parent = -1, to_parent = -1;
    const int node = s.Walk(*f, &from_parent);
    s.Walk(*t, &to_parent);
    if (node < 0 || to_parent < 0) return problem("no file for the rename of " + from);
    // Erased before the new name is set, so a rename of a name to itself keeps the file. Across
    // two directories each needs its own sync: in between, a cut can leave the file under both
    // names or, with the old directory synced first, under neither.
    s.nodes[from_parent].entries.erase(f->back());
    s.nodes[to_parent].entries[t->back()] = node;
    ++calls_;
  } else if (name == "unlink" || name == "rmdir") {
    remove_name(path_at("", arg(0)));
  } else if (name == "unlinkat") {
    remove_name(path_at(arg(0), arg(1)));
  } else if (name == "mkdir" || name == "mkdirat") {
    const bool at = name == "mkdirat";
    make_node(path_at(at ? arg(0) : "", arg(at ? 1 : 0)), CutEntry::kDirectory, 0755);
  } else if (name == "link" || name == "linkat") {
    const bool at = name == "linkat";
    const std::string from = at ? path_at(arg(0), arg(1)) : path_at("", arg(0));
    const std::string to = at ? path_at(arg(2), arg(3)) : path_at("", arg(1));
    const auto f = s.Below(root_, from);
    const auto t = s.Below(root_, to);
    if (!f && !t) return;
    int to_parent = -1;
    const int node = f ? s.Walk(*f) : -1;
    if (t) s.Walk(*t, &to_parent);
    if (node < 0 || to_parent < 0) return problem("a link the model cannot follow: " + to);
    s.nodes[to_parent].entries[t->back()] = node;
    ++calls_;
  } else if (name == "symlink" || name == "symlinkat") {
    const bool at = name == "symlinkat";
    const int node =
        make_node(at ? path_at(arg(1), arg(2)) : path_at("", arg(1)), CutEntry::kSymlink, 0777);
    // The target text counts as on disk from the start, since a link has no sync of its own here.
    // Its name still waits for a sync of the directory.
    if (node >= 0) s.nodes[node].data = s.nodes[node].synced = HexString(arg(0));
  } else if (name == "chdir") {
    p.cwd = path_at("", arg(0));
  } else if (name == "fchdir") {
    const FdText f = ParseFd(arg(0));
    if (!f.path.empty()) p.cwd = Normal(f.path);
  } else if (name == "clone" || name == "clone3" || name == "fork" || name == "vfork") {
    // A child already seen took its parent's descriptors at its first call and may have
    // closed some or run a program since: only a child not seen yet starts from them here.
    if (s.processes.count(static_cast<int>(value)) == 0) {
      State::Process& child = s.processes[static_cast<int>(value)];
      child.fds = p.fds;
      child.cwd = p.cwd;
    }
  } else if (name == "execve") {
    // A failed execve has already returned above, so here the new program is running and the
    // marked descriptors are closed.
    for (auto it = p.fds.begin(); it != p.fds.end();) {
      it = it->second.cloexec ? p.fds.erase(it) : std::next(it);
    }
  } else if (name == "mmap") {
    // Stores through such a mapping make no system call, so the log could not show them and the
    // replay would miss the change.
    if (HasFlag(arg(2), "PROT_WRITE") && HasFlag(arg(3), "MAP_SHARED") &&
        description(arg(4))->node >= 0) {
      problem("a shared writable mapping of a site file");
    }
  } else if (name == "copy_file_range" || name == "sendfile" || name == "splice") {
    // The descriptor written to is the first argument of sendfile and the third of the other two.
    // The log does not hold the copied bytes, so they cannot be replayed.
    if (description(arg(name == "sendfile" ? 0 : 2))->node >= 0) {
      problem("bytes copied into a site file");
    }
  }
}

// Deletes everything in the site directory before writing the point's entries, so no program may
// still be using it.
void PowerCutModel::Rebuild(const CutPoint& point) const {
  for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
  // The map is sorted, and "tapes" comes before "tapes/a", so a directory is made before the files
  // in it.
  for (const auto& [path, e] : point.site) {
    const std::string full = root_ + "/" + path;
    switch (e.kind) {
      case CutEntry::kDirectory: fs::create_directory(full); break;
      case CutEntry::kSymlink: fs::create_symlink(e.bytes, full); break;
      case CutEntry::kFile: WriteFileBytes(full, e.bytes); break;
    }
    // Setting permissions follows a link and would change its target, or fail if the target is
    // missing.
    if (e.kind != CutEntry::kSymlink) {
      fs::permissions(full, static_cast<fs::perms>(e.mode), fs::perm_options::replace);
    }
  }
}

}  // namespace velp::testing
