/*
 * Runs a piece of work in a forked child and brings its answer back through a pipe. The child cuts
 * down its descriptors, resource limits and system calls before it calls the work, then sends one
 * reply whose first byte tells success from failure. The parent reads until the pipe ends, the
 * deadline passes or the reply grows too long, then reaps the child and returns the text or throws
 * ConfinedError.
 */
#include "qt/confined.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gs::qt {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// Refuses (EPERM) starting programs or processes, opening files for
// writing, changing the file system, networking and signalling others.
bool RestrictSystemCalls() {
#if defined(__x86_64__) || defined(__aarch64__)
  std::vector<sock_filter> f;
  auto stmt = [&f](std::uint16_t code, std::uint32_t k) { f.push_back(BPF_STMT(code, k)); };
  auto jump = [&f](std::uint16_t code, std::uint32_t k, std::uint8_t jt, std::uint8_t jf) {
    f.push_back(BPF_JUMP(code, k, jt, jf));
  };
  const std::uint32_t deny = SECCOMP_RET_ERRNO | EPERM;
  // Call numbers differ between architectures, so the list below holds only once the architecture
  // matches. Jump offsets count instructions to skip: a match here skips one, the kill.
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  jump(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
#if defined(__x86_64__)
  // The x32 numbers would pass the list below.
  jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1);
  stmt(BPF_RET | BPF_K, deny);
#endif
  // Threads start through clone or clone3 too, so the work has to stay on one thread.
  const long denied[] = {
    SYS_execve, SYS_execveat, SYS_clone, SYS_clone3, SYS_socket, SYS_socketpair, SYS_connect, SYS_bind,
    SYS_unlinkat, SYS_renameat2, SYS_mkdirat, SYS_linkat, SYS_symlinkat, SYS_truncate, SYS_ftruncate,
    SYS_fchmod, SYS_fchmodat, SYS_fchown, SYS_fchownat, SYS_ptrace, SYS_kill, SYS_tgkill, SYS_openat2,
    SYS_mknodat, SYS_setsid, SYS_process_vm_writev,
#if defined(__x86_64__)
    SYS_fork, SYS_vfork, SYS_unlink, SYS_rename, SYS_renameat, SYS_mkdir, SYS_rmdir, SYS_link, SYS_symlink,
    SYS_chmod, SYS_chown, SYS_lchown, SYS_creat, SYS_mknod,
#endif
  };
  for (long nr : denied) {
    jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1);
    stmt(BPF_RET | BPF_K, deny);
  }
  // open and openat: reading only.
  const std::uint32_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_TMPFILE;
#if defined(__x86_64__)
  // Any other call skips three instructions and lands on the reload. For open itself the flags
  // have replaced the call number in the accumulator, so the number is loaded again before the
  // openat test.
  jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 3);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1]));
  jump(BPF_JMP | BPF_JSET | BPF_K, writing, 0, 1);
  stmt(BPF_RET | BPF_K, deny);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
#endif
  jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2]));
  jump(BPF_JMP | BPF_JSET | BPF_K, writing, 0, 1);
  stmt(BPF_RET | BPF_K, deny);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
  // The kernel takes a filter from an unprivileged process only with this flag set.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
#else
  return false;
#endif
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// In the child: keeps only the pipe (as descriptor 3) and /dev/null.
[[noreturn]] void RunChild(int pipe_out, const std::function<std::string()>& work, int seconds) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (pipe_out != 3) {
    dup2(pipe_out, 3);
  } else {
    fcntl(3, F_SETFD, 0);
  }
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
    for (int fd = 4; fd < 65536; ++fd) close(fd);
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  setrlimit(RLIMIT_FSIZE, &none);
  // Sleeping uses no processor time, so a child that merely waits is ended by the parent's
  // deadline instead.
  const rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
  setrlimit(RLIMIT_CPU, &cpu);
  std::string reply;
  // The filter comes after the setup, since it would refuse the read-write open of /dev/null
  // above. If it cannot be installed, the work is not run at all.
  if (!RestrictSystemCalls()) {
    reply = "Ethe reader cannot be confined on this system";
  } else {
    try {
      // Work that returns "abc" sends "Sabc"; work that throws "bad" sends "Ebad". An empty result
      // still sends "S", so the parent can take an empty reply as a failure.
      reply = "S" + work();
    } catch (const std::exception& e) {
      reply = std::string("E") + e.what();
    } catch (...) {
      reply = "Ethe input cannot be read";
    }
  }
  // _exit leaves out the exit handlers and stdio buffers inherited from the parent. Status 1 marks
  // a reply cut short, which the parent discards.
  _exit(WriteAll(3, reply.data(), reply.size()) ? 0 : 1);
}

}  // namespace

std::string RunConfined(const std::function<std::string()>& work, const ConfinedLimits& limits) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw ConfinedError("no pipe for the confined reader");
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw ConfinedError("the confined reader does not start");
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], work, limits.seconds);
  }
  // While the parent held its own copy of the write end, the read below would never see the end of
  // the pipe.
  close(fds[1]);
  std::string reply;
  bool overlong = false, late = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds + 5);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The extra byte is the tag: with max_reply 10, 11 bytes pass and 12 are too long.
    if (reply.size() + static_cast<std::size_t>(n) > limits.max_reply + 1) {
      overlong = true;
      break;
    }
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // Otherwise waitpid could wait on a child that is still working.
  if (late || overlong) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // These two tests come first because a killed child also fails the exit test below and would get
  // its vaguer message.
  if (late) throw ConfinedError("the input takes too long to read");
  if (overlong) throw ConfinedError("the input makes too long an answer");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty())
    throw ConfinedError("the reader failed on this input");
  if (reply[0] == 'E') throw ConfinedError(reply.substr(1));
  return reply.substr(1);
}

}  // namespace gs::qt
