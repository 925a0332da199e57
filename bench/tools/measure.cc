// velp_measure: runs a command and prints its wall time in seconds and its peak resident memory
// in KB on one line ("0.012345 3120"), on stderr, after the command's own output. The exit
// status is the command's.
//
//   velp_measure [-o FILE] -- COMMAND ARGS...   (-o: the figures go to FILE instead)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* out_path = nullptr;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "-o") == 0) {
    out_path = argv[i + 1];
    i += 2;
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (i >= argc) {
    std::fprintf(stderr, "usage: velp_measure [-o FILE] -- COMMAND ARGS...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[i], argv + i);
    std::perror(argv[i]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILE* out = out_path != nullptr ? std::fopen(out_path, "w") : stderr;
  if (out == nullptr) {
    std::perror(out_path);
    return 1;
  }
  std::fprintf(out, "%.6f %ld\n", seconds, usage.ru_maxrss);
  if (out != stderr) std::fclose(out);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
