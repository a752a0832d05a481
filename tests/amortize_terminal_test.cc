// Runs amortize on a pseudo-terminal: keys are taken without Enter, and the
// terminal's settings are the same afterwards, however the program ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"

namespace {

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class TerminalRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    start(false);
  }

  // Starts amortize on the terminal, as the session's only process or, with
  // `job_control`, as a shell starts a job: in a process group of its own in
  // the foreground, below a parent in the session. Only there does a stop
  // signal stop it; the kernel drops it for an orphaned process group.
  // With `interrupt_ignored`, SIGINT is ignored as a caller's `trap '' INT`
  // leaves it.
  // `preload` is a library for LD_PRELOAD.
  void start(bool job_control, bool interrupt_ignored = false, const char* preload = nullptr) {
    screen_.clear();
    const unsigned hang_limit = scaled_seconds(std::chrono::seconds(60));
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ != 0) return;
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    if (job_control) {
      const pid_t program = fork();
      if (program < 0) _exit(126);
      if (program > 0) {
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
      }
      setpgid(0, 0);
      // Taking the terminal from the background would stop the program.
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(slave_, getpid());
      signal(SIGTTOU, SIG_DFL);
    }
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    if (chdir(folder_.path().c_str()) != 0) _exit(126);
    // SIGQUIT ends the program: no core file is wanted.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (interrupt_ignored) signal(SIGINT, SIG_IGN);
    if (preload != nullptr) {
      setenv("LD_PRELOAD", preload, 1);
      // A sanitizer's runtime then comes second, which it accepts so told.
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    alarm(hang_limit);
    std::vector<std::string> words = tool_command(AMORTIZE_PATH);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  void TearDown() override {
    if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0) kill(child_, SIGKILL);
    close(master_);
    close(slave_);
  }

  // Reads the screen until `done` holds; false after 20 seconds (scaled)
  // without it.
  template <typename Condition>
  bool wait_until(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(20));
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  bool wait_for(const std::string& text) {
    return wait_until([&] { return screen_.find(text) != std::string::npos; });
  }

  std::size_t count(const std::string& text) const {
    std::size_t found = 0;
    for (std::size_t at = screen_.find(text); at != std::string::npos;
         at = screen_.find(text, at + 1)) {
      ++found;
    }
    return found;
  }

  // True once the program has switched the terminal for its key read.
  bool wait_for_key_mode() {
    return eventually(
        [&] {
          termios during{};
          return tcgetattr(slave_, &during) == 0 && (during.c_lflag & (ICANON | ECHO)) == 0;
        },
        std::chrono::seconds(20));
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int wait_status() {
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    return status;
  }

  TempDir folder_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios before_{};
  std::string screen_;
};

TEST_F(TerminalRun, OpeningKeyNeedsNoEnterAndSettingsAreKept) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  ASSERT_TRUE(wait_for_key_mode());
  type("n");
  ASSERT_TRUE(wait_for("What is the amount of the loan ? "));
  // The program's own echo only: the terminal echoed nothing of the key.
  EXPECT_NE(screen_.find("Y or N ? n\r"), std::string::npos);
  type("1000\r");
  ASSERT_TRUE(wait_for("What is the annual interest rate ? "));
  type("12\r500\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_settings(before_, after));
  EXPECT_EQ(read_file(folder_.path() / "amortize.txt").size(), 424u);
}

TEST_F(TerminalRun, PauseTakesAnyKey) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  type("n");
  ASSERT_TRUE(wait_for("loan ? "));
  type("1300\r0\r100\r");
  ASSERT_TRUE(wait_for("press return "));
  ASSERT_TRUE(wait_for_key_mode());
  type("z");
  ASSERT_TRUE(wait_for("Done."));
  EXPECT_NE(screen_.find("press return z  100.00"), std::string::npos);
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(TerminalRun, AnswersTypedAheadOfTheKeyReadAreKept) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  type("n1000\r12\r500\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(folder_.path() / "amortize.txt"),
            read_file(std::string(FIXTURES_DIR) + "/amortize-1000-12-500.txt"));
}

// An arrow key sends ESC [ A: one key, one echo, one re-ask. A lone Esc is
// a key too, once the rest of a sequence has had its time to come.
TEST_F(TerminalRun, EscapeSequenceAndLoneEscAreOneKeyEach) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  for (const std::string key : {"\x1b[A", "\x1b"}) {
    const std::size_t questions_before = count("Y or N ? ");
    ASSERT_TRUE(wait_for_key_mode());
    type(key);
    ASSERT_TRUE(wait_for("^["));
    ASSERT_TRUE(wait_until([&] { return count("Y or N ? ") == questions_before + 1; }));
  }
  ASSERT_TRUE(wait_for_key_mode());
  type("n");
  ASSERT_TRUE(wait_for("What is the amount of the loan ? "));
  EXPECT_EQ(count("Y or N ? "), 3u);
  EXPECT_EQ(count("Y or N ? ^["), 2u);
  EXPECT_EQ(screen_.find('\x1b'), std::string::npos);
}

// However a signal ends the program during a key wait, the terminal is left
// as it was found.
TEST_F(TerminalRun, SignalDuringKeyWaitRestoresSettings) {
  const struct {
    int signal;
    const char* typed;  // the key that sends it, or null for kill()
  } cases[] = {
      {SIGINT, "\x03"},
      {SIGQUIT, "\x1c"},
      {SIGTERM, nullptr},
      {SIGHUP, nullptr},
  };
  for (const auto& c : cases) {
    if (child_ < 0) start(false);
    ASSERT_TRUE(wait_for("Y or N ? ")) << strsignal(c.signal);
    ASSERT_TRUE(wait_for_key_mode()) << strsignal(c.signal);
    if (c.typed != nullptr) {
      type(c.typed);
    } else {
      ASSERT_EQ(kill(child_, c.signal), 0);
    }
    const int status = wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << strsignal(c.signal);
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(same_settings(before_, after)) << strsignal(c.signal);
  }
}

// Enter, a command and Enter typed at a pause in one burst: the pause takes
// the first key, and the rest is left on the terminal for whoever reads it
// next, as a shell would after the program.
TEST_F(TerminalRun, KeysTypedAheadOfAPauseAreLeftForTheNextReader) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  type("n");
  ASSERT_TRUE(wait_for("loan ? "));
  type("1300\r0\r100\r");
  ASSERT_TRUE(wait_for("press return "));
  ASSERT_TRUE(wait_for_key_mode());
  type("\rls\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  pollfd ready{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, scaled_ms(std::chrono::seconds(5))), 1);
  char left[64];
  const ssize_t count = read(slave_, left, sizeof left);
  EXPECT_EQ(std::string(left, static_cast<std::size_t>(std::max<ssize_t>(count, 0))), "ls\n");
}

class IgnoredInterruptRun : public TerminalRun {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    start(false, true);
  }
};

// Ctrl-C at a key question, with SIGINT ignored by the caller: it stays
// ignored, and the run goes on to its end.
TEST_F(IgnoredInterruptRun, InterruptAtKeyQuestionStaysIgnored) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  ASSERT_TRUE(wait_for_key_mode());
  type("\x03");
  type("n");
  ASSERT_TRUE(wait_for("What is the amount of the loan ? "));
  type("1000\r12\r500\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(count("Y or N ? "), 1u);
  EXPECT_EQ(read_file(folder_.path() / "amortize.txt"),
            read_file(std::string(FIXTURES_DIR) + "/amortize-1000-12-500.txt"));
}

class JobControlRun : public TerminalRun {
 protected:
  void SetUp() override {
    if (const char* wrapper = std::getenv("TOOL_WRAPPER"); wrapper != nullptr && *wrapper != 0) {
      // memcheck takes the default action of a stop signal the program
      // raises itself as nothing at all: the program would never stop.
      GTEST_SKIP() << "a program under TOOL_WRAPPER does not stop on SIGTSTP";
    }
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    start(true);
  }
};

// Whether process `pid` is stopped, within 20 seconds (scaled).
bool stops(pid_t pid) {
  return eventually(
      [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ...": the name may hold blanks and parentheses.
        const std::size_t name_end = line.rfind(')');
        return name_end != std::string::npos && line.compare(name_end, 3, ") T") == 0;
      },
      std::chrono::seconds(20));
}

// Ctrl-Z at the opening question, then fg, twice: the shell gets its
// terminal settings back each time, and the program is back in key mode,
// with one key taken at once and no Enter left for the amount.
TEST_F(JobControlRun, SuspendAndResumeAtKeyWait) {
  ASSERT_TRUE(wait_for("Y or N ? "));
  const pid_t program = tcgetpgrp(master_);
  ASSERT_GT(program, 0);
  ASSERT_NE(program, child_);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(wait_for_key_mode()) << round;
    type("\x1a");
    ASSERT_TRUE(stops(program)) << round;
    termios stopped{};
    ASSERT_EQ(tcgetattr(slave_, &stopped), 0);
    EXPECT_TRUE(same_settings(before_, stopped)) << round;
    // What fg does, the job being in the foreground already.
    ASSERT_EQ(kill(-program, SIGCONT), 0);
  }
  ASSERT_TRUE(wait_for_key_mode());
  type("n");
  ASSERT_TRUE(wait_for("What is the amount of the loan ? "));
  EXPECT_EQ(count("Y or N ? "), 1u);
  EXPECT_NE(screen_.find("Y or N ? n\r"), std::string::npos);
  type("1000\r12\r500\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(folder_.path() / "amortize.txt"),
            read_file(std::string(FIXTURES_DIR) + "/amortize-1000-12-500.txt"));
}

// A stop signal just as the key read puts the terminal back, after its
// signal handlers are gone: it waits until the settings are back, so the
// program stops with the terminal as it was found, and goes on when
// continued.
TEST_F(JobControlRun, StopSignalWhileTheKeyReadRestoresWaitsForTheSettings) {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  start(true, false, STOP_AT_RESTORE_PATH);
  ASSERT_TRUE(wait_for("Y or N ? "));
  const pid_t program = tcgetpgrp(master_);
  ASSERT_GT(program, 0);
  ASSERT_TRUE(wait_for_key_mode());
  type("n");
  ASSERT_TRUE(stops(program));
  termios stopped{};
  ASSERT_EQ(tcgetattr(slave_, &stopped), 0);
  EXPECT_TRUE(same_settings(before_, stopped));
  ASSERT_EQ(kill(-program, SIGCONT), 0);
  ASSERT_TRUE(wait_for("What is the amount of the loan ? "));
  type("1000\r12\r500\r");
  ASSERT_TRUE(wait_for("Done."));
  const int status = wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Stop and continue signals without pause through the key read, as a storm
// of Ctrl-Z and fg would send them: one may come while the read puts the
// terminal back, and still the terminal is as it was found once the run
// ends. The storm ends once the next question shows: at the program's exit
// it would also stop the leak checker of a sanitizer build at its work.
TEST_F(JobControlRun, StopSignalStormLeavesTheTerminalAsItWas) {
  for (int run = 1; run <= 5; ++run) {
    if (child_ < 0) start(true);
    ASSERT_TRUE(wait_for("Y or N ? ")) << run;
    const pid_t program = tcgetpgrp(master_);
    ASSERT_GT(program, 0) << run;
    std::atomic<bool> finished = false;
    std::thread storm([&] {
      while (!finished) {
        kill(-program, SIGTSTP);
        kill(-program, SIGCONT);
      }
      kill(-program, SIGCONT);
    });
    type("n1000\r12\r500\r");
    const bool asked_amount = wait_for("What is the amount of the loan ? ");
    finished = true;
    storm.join();
    const bool done = asked_amount && wait_for("Done.");
    const int status = wait_status();
    // A program that a signal ended shows as status 126 of its parent.
    ASSERT_TRUE(done) << run << ", wait status " << status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run;
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(same_settings(before_, after)) << run;
    EXPECT_EQ(read_file(folder_.path() / "amortize.txt"),
              read_file(std::string(FIXTURES_DIR) + "/amortize-1000-12-500.txt"))
        << run;
  }
}

}  // namespace
