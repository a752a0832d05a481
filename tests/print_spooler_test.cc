// Runs the built print against a private print spooler with raw queues on
// fake printers, and compares what each printer receives.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "failing_streams.h"
#include "page_stream_model.h"
#include "private_spooler.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string margin = "\r\n\r\n\r\n";
const std::string printed = "file has been PRINTED!\r\n";
const std::string check_printer = "check printer.\r\n";
const std::string letter = "Dear\tall,\r\nhello.\r\n";
const std::string letter_stream = margin + "Dear   all,\r\nhello.\r\n";

// The IPP job states of a job that will never print.
constexpr int job_cancelled = 7;
constexpr int job_aborted = 8;

bool usual_device_opens() {
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    const int fd = open(device, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      close(fd);
      return true;
    }
  }
  return false;
}

// A file that print is still drawing seconds after its first sheet: 24 MB
// of lines, and as much less as a wrapper slows the program down.
std::string long_text() {
  const char* slowdown = std::getenv("TOOL_SLOWDOWN");
  const double factor = slowdown != nullptr && std::atof(slowdown) > 1 ? std::atof(slowdown) : 1;
  const auto size = static_cast<std::size_t>((24u << 20) / factor);
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "line " + std::to_string(line) + " of a long file, drawn sheet by sheet\r\n";
  }
  return text;
}

class PrintSpooler : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = PrivateSpooler::missing_tools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    spooler.emplace();
    alpha = &spooler->add_queue("alpha");
    beta = &spooler->add_queue("beta");
    write_file(spooler->folder() / "letter.txt", letter);
  }

  std::optional<PrivateSpooler> spooler;
  FakePrinter* alpha = nullptr;
  FakePrinter* beta = nullptr;

 public:
  ToolRun print_run(std::vector<std::string> args, std::vector<std::string> variables = {}) const {
    ToolRun run;
    run.args = std::move(args);
    run.directory = spooler->folder();
    run.environment = spooler->client_environment();
    run.environment.push_back("PRN");
    run.environment.insert(run.environment.end(), variables.begin(), variables.end());
    return run;
  }
  ToolResult print(std::vector<std::string> args, std::vector<std::string> variables = {}) const {
    return run_tool(PRINT_PATH, print_run(std::move(args), std::move(variables)));
  }
};

// A variable set but empty counts as unset: the default destination prints.
TEST_F(PrintSpooler, DefaultDestinationGetsTheExactStream) {
  if (usual_device_opens()) GTEST_SKIP() << "a printer device on this machine comes first";
  spooler->set_default("alpha");
  const std::vector<std::string> cases[] = {
      {},
      {"LPDEST="},
      {"PRINTER="},
      {"LPDEST=", "PRINTER="},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string label = testing::PrintToString(cases[i]);
    const ToolResult result = print({"letter.txt"}, cases[i]);
    EXPECT_EQ(result.status, 0) << label << result.err;
    EXPECT_EQ(result.out, printed) << label;
    EXPECT_EQ(result.err, "") << label;
    const std::vector<std::string> jobs = alpha->wait_for_jobs(i + 1, seconds(30));
    ASSERT_EQ(jobs.size(), i + 1) << label;
    EXPECT_EQ(jobs.back(), letter_stream) << label;
  }
  for (const SpoolerJob& job : spooler->jobs()) {
    EXPECT_EQ(job.destination, "alpha");
    EXPECT_EQ(job.title, "letter.txt");
  }
  EXPECT_EQ(spooler->jobs().size(), std::size(cases));
}

TEST_F(PrintSpooler, VariablesChooseThePrinter) {
  spooler->set_default("alpha");
  FakePrinter& gamma = spooler->add_queue("gamma");
  const struct {
    std::vector<std::string> variables;
    FakePrinter* printer;  // null: the capture file
  } cases[] = {
      {{"LPDEST=beta"}, beta},
      {{"PRINTER=gamma"}, &gamma},
      {{"LPDEST=beta", "PRINTER=gamma"}, beta},
      {{"LPDEST=", "PRINTER=gamma"}, &gamma},
      {{"PRN=capture.prn", "LPDEST=beta", "PRINTER=gamma"}, nullptr},
  };
  for (const auto& c : cases) {
    const std::string label = testing::PrintToString(c.variables);
    write_file(spooler->folder() / "capture.prn", "");
    const std::size_t before = c.printer != nullptr ? c.printer->jobs().size() : 0;
    const ToolResult result = print({"letter.txt"}, c.variables);
    EXPECT_EQ(result.status, 0) << label << result.err;
    EXPECT_EQ(result.out, printed) << label;
    if (c.printer == nullptr) {
      EXPECT_EQ(read_file(spooler->folder() / "capture.prn"), letter_stream) << label;
    } else {
      const std::vector<std::string> jobs = c.printer->wait_for_jobs(before + 1, seconds(30));
      ASSERT_EQ(jobs.size(), before + 1) << label;
      EXPECT_EQ(jobs.back(), letter_stream) << label;
    }
  }
  // The capture run made no job at all, and no job went astray.
  EXPECT_EQ(spooler->jobs().size(), 4u);
  EXPECT_TRUE(alpha->jobs().empty());
}

TEST_F(PrintSpooler, QueueBannerPageIsLeftOut) {
  spooler->add_banner("beta");
  const ToolResult result = print({"letter.txt"}, {"LPDEST=beta"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(beta->wait_for_jobs(1, seconds(30)), std::vector<std::string>{letter_stream});
}

TEST_F(PrintSpooler, BinaryMebibyteArrivesExact) {
  std::mt19937 random(20261222);
  std::string file(1 << 20, '\0');
  for (char& byte : file) byte = static_cast<char>(random() & 0xff);
  write_file(spooler->folder() / "binary.bin", file);
  const ToolResult result = print({"binary.bin"}, {"LPDEST=beta"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> jobs = beta->wait_for_jobs(1, seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  // Compared whole but reported briefly: a mismatch of a mebibyte is no help.
  const std::string expected = page_stream_model(file);
  EXPECT_EQ(jobs[0].size(), expected.size());
  EXPECT_TRUE(jobs[0] == expected);
}

// A raw queue is told that the job is the stream's bytes, so that a file
// that begins as a PDF does is never taken for one.
TEST_F(PrintSpooler, RawQueueIsToldTheJobIsTheBytes) {
  const std::string file = "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\r\n1 0 obj\r\n";
  write_file(spooler->folder() / "looks.pdf", file);
  const ToolResult result = print({"looks.pdf"}, {"LPDEST=alpha"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> jobs = alpha->wait_for_jobs(1, seconds(30));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], page_stream_model(file));
  ASSERT_EQ(spooler->jobs().size(), 1u);
  EXPECT_EQ(spooler->jobs()[0].format, "application/vnd.cups-raw");
}

// Bare line feeds are bytes like any other on a raw queue: no carriage
// return is added, and 61 of them make no new page, as on a device.
TEST_F(PrintSpooler, RawQueueGetsBareLineFeedsAsTheyAre) {
  std::string file;
  for (int line = 1; line <= 61; ++line) file += "line " + std::to_string(line) + "\n";
  write_file(spooler->folder() / "unix.txt", file);
  const ToolResult result = print({"unix.txt"}, {"LPDEST=alpha"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> jobs = alpha->wait_for_jobs(1, seconds(30));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], margin + file);
}

// A unix socket left behind by a spooler that has gone: connections to it are refused.
fs::path stale_socket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
  return path;
}

// A port on 127.0.0.1 that is bound but takes no connection.
class ClosedPort {
 public:
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(PrintSpooler, PrinterThatCannotBeHadIsReported) {
  if (usual_device_opens()) GTEST_SKIP() << "a printer device on this machine comes first";
  spooler->save_options("beta/held", {"job-hold-until=indefinite"});
  spooler->reject_jobs("beta");
  const fs::path nothing = spooler->folder() / "nothing.sock";
  const fs::path stale = stale_socket(spooler->folder() / "stale.sock");
  const ClosedPort closed;
  const std::string host = "127.0.0.1:" + std::to_string(closed.port());
  // What the user can do, on the line after the reason, where it is theirs to mend.
  const std::string install = "apt-get install cups";
  const std::string choose = "lpstat -p -d";
  const std::string resolve = "CUPS_SERVER";
  const struct {
    std::vector<std::string> variables;
    std::string reason;  // how the spooler's line on standard error begins
    std::string mend;    // what the line after it holds; "" for none
  } cases[] = {
      {{"LPDEST=nosuch"}, "print: nosuch: The printer or class does not exist.\r\n", choose},
      {{"LPDEST=alpha", "CUPS_SERVER=" + nothing.string()},
       "print: alpha: no print spooler is running at " + nothing.string() +
           " (No such file or directory)\r\n",
       install},
      {{"LPDEST=alpha", "CUPS_SERVER=" + stale.string()},
       "print: alpha: no print spooler is running at " + stale.string() +
           " (Connection refused)\r\n",
       install},
      {{"LPDEST=alpha", "CUPS_SERVER=" + host},
       "print: alpha: no print spooler is running at " + host + " (Connection refused)\r\n",
       install},
      // A name that can never resolve.
      {{"LPDEST=alpha", "CUPS_SERVER=nosuch.invalid"},
       "print: alpha: cannot reach the print spooler at nosuch.invalid:631: ",
       resolve},
      {{"PRINTER=beta"}, "print: beta: Destination \"beta\" is not accepting jobs.\r\n", ""},
      // An instance is named as typed.
      {{"LPDEST=beta/held"},
       "print: beta/held: Destination \"beta\" is not accepting jobs.\r\n",
       ""},
      {{}, "print: default destination: No default destination.\r\n", choose},
  };
  for (const auto& c : cases) {
    const ToolResult result = print({"letter.txt"}, c.variables);
    EXPECT_EQ(result.status, 1) << c.reason;
    EXPECT_EQ(result.out, check_printer) << c.reason;
    const std::size_t at = result.err.find(c.reason);
    ASSERT_NE(at, std::string::npos) << result.err;
    const std::size_t next = result.err.find("\r\n", at) + 2;
    const std::string after = result.err.substr(next);
    if (c.mend.empty()) {
      EXPECT_EQ(after, "") << result.err;
    } else {
      EXPECT_TRUE(after.starts_with("print: ") && after.find("\r\n") == after.size() - 2 &&
                  after.find(c.mend) != std::string::npos)
          << result.err;
    }
  }
  // A usual device that is not there is no failure; one that is, is named.
  const ToolResult none = print({"letter.txt"});
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    EXPECT_EQ(none.err.find(std::string("print: ") + device + ": ") != std::string::npos,
              fs::exists(device))
        << none.err;
  }
  EXPECT_TRUE(spooler->jobs().empty());
  EXPECT_FALSE(alpha->received_anything() || beta->received_anything());
}

// The user's default destination, an instance, is named as they saved it.
TEST_F(PrintSpooler, DefaultInstanceIsNamedAsSaved) {
  if (usual_device_opens()) GTEST_SKIP() << "a printer device on this machine comes first";
  spooler->set_default("alpha");
  spooler->save_options("beta/held", {"job-hold-until=indefinite"});
  spooler->set_user_default("beta/held");
  spooler->reject_jobs("beta");
  const ToolResult result = print({"letter.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_TRUE(
      result.err.ends_with("print: beta/held: Destination \"beta\" is not accepting jobs.\r\n"))
      << result.err;
  EXPECT_TRUE(spooler->jobs().empty());
}

TEST_F(PrintSpooler, MissingFileMakesNoJob) {
  spooler->set_default("alpha");
  const ToolResult result = print({"nosuch.txt"}, {"LPDEST=alpha"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "couldn't open nosuch.txt for reading.\r\n");
  EXPECT_EQ(result.err, "print: nosuch.txt: No such file or directory\r\n");
  EXPECT_TRUE(spooler->jobs().empty());
}

// The spooler's one job ends in `state` without printing: nothing reaches
// `printer`.
void expect_ended_unprinted(const PrivateSpooler& spooler, const FakePrinter& printer, int state) {
  std::vector<SpoolerJob> jobs;
  EXPECT_TRUE(eventually(
      [&] {
        jobs = spooler.jobs();
        return jobs.size() == 1 && jobs[0].state >= job_cancelled;
      },
      seconds(60)));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, state);
  // A job that was printed after all would have reached the printer by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(printer.received_anything());
}

// Prints a terminal on `queue` whose other side hangs up while print waits
// in a read of it, which fails that read.
FailingTerminalRun print_failing_terminal(const PrintSpooler& test, const std::string& queue) {
  return run_on_failing_terminal(
      PRINT_PATH, std::string(1000, 'x'),
      [&](const std::string& terminal) { return test.print_run({terminal}, {"LPDEST=" + queue}); });
}

TEST_F(PrintSpooler, ReadFailurePartWayCancelsTheJob) {
  const FailingTerminalRun run = print_failing_terminal(*this, "alpha");
  ASSERT_TRUE(run.reached_read);
  const ToolResult& result = run.result;
  const std::string& terminal = run.terminal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "couldn't read " + terminal + ".\r\n");
  EXPECT_EQ(result.err, "print: " + terminal + ": Input/output error\r\n");
  // Cancelled by the program itself, not left for the spooler to drop.
  expect_ended_unprinted(*spooler, *alpha, job_cancelled);
}

// On a queue that renders the file is read through for its characters
// before the first sheet, and the job is made with that sheet: a read that
// fails before it leaves no job at all.
TEST_F(PrintSpooler, ReadFailureBeforeTheFirstSheetMakesNoDrawnJob) {
  FakePrinter& laser = spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  const FailingTerminalRun run = print_failing_terminal(*this, "laser");
  ASSERT_TRUE(run.reached_read);
  const ToolResult& result = run.result;
  const std::string& terminal = run.terminal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "couldn't read " + terminal + ".\r\n");
  EXPECT_EQ(result.err, "print: " + terminal + ": Input/output error\r\n");
  EXPECT_TRUE(spooler->jobs().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(laser.received_anything());
}

// Ctrl-C, a request to end, or a closed terminal, with the job open and the
// program sending it: the program ends by the signal, as before, and
// withdraws the job first rather than leaving it for the spooler to drop
// after its timeout; and the next block it had to send opens no new job.
TEST_F(PrintSpooler, InterruptWhileSendingLeavesNoJob) {
  FakePrinter& laser = spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  // On a queue that renders, a file long enough to be still drawing when the
  // signal comes; a raw queue gets an endless pipe, sent as it comes.
  write_file(spooler->folder() / "long.txt", long_text());
  const fs::path pipe = spooler->folder() / "endless.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string block(65536, 'x');
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool drawn : {false, true}) {
      const std::string label =
          std::string(strsignal(signal_number)) + (drawn ? ", drawn" : ", raw");
      const std::size_t before = spooler->jobs().size();
      std::optional<StartedTool> print;
      std::atomic<bool> ended = false;
      std::thread feeding;
      if (drawn) {
        print.emplace(PRINT_PATH, print_run({"long.txt"}, {"LPDEST=laser"}));
      } else {
        const int feed = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(feed, 0);
        print.emplace(PRINT_PATH, print_run({pipe.string()}, {"LPDEST=alpha"}));
        feeding = std::thread([&, feed] {
          while (!ended) {
            pollfd room{feed, POLLOUT, 0};
            if (poll(&room, 1, 100) == 1) (void)!write(feed, block.data(), block.size());
          }
          close(feed);
        });
      }
      // The signal comes once the job is made and its document on the way.
      const bool sending = eventually(
          [&] {
            const std::vector<SpoolerJob> jobs = spooler->jobs();
            return jobs.size() > before && jobs.back().state < job_cancelled;
          },
          seconds(30));
      kill(print->pid(), signal_number);
      const ToolResult result = print->finish();
      ended = true;
      if (feeding.joinable()) feeding.join();
      ASSERT_TRUE(sending) << label;
      EXPECT_EQ(result.signal, signal_number) << label;
      EXPECT_EQ(result.out, "") << label;
      // A second job would be made at once; none is, and the one made is
      // cancelled, not waiting for the spooler to drop it.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::vector<SpoolerJob> jobs = spooler->jobs();
      ASSERT_EQ(jobs.size(), before + 1) << label;
      EXPECT_EQ(jobs.back().state, job_cancelled) << label;
    }
  }
  EXPECT_FALSE(alpha->received_anything());
  EXPECT_FALSE(laser.received_anything());
}

// A job cancelled by its user while the program is still sending it, drawn
// or raw: the job fails, as cancelled, and nothing comes out.
TEST_F(PrintSpooler, JobCancelledWhileSendingIsReportedCancelled) {
  FakePrinter& laser = spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  write_file(spooler->folder() / "long.txt", long_text());
  for (const std::string queue : {"laser", "alpha"}) {
    const std::size_t before = spooler->jobs().size();
    StartedTool print(PRINT_PATH, print_run({"long.txt"}, {"LPDEST=" + queue}));
    int id = 0;
    const bool sending = eventually(
        [&] {
          const std::vector<SpoolerJob> jobs = spooler->jobs();
          if (jobs.size() > before) id = jobs.back().id;
          return id != 0;
        },
        seconds(30));
    if (sending) spooler->cancel_job(id);
    const ToolResult result = print.finish();
    ASSERT_TRUE(sending) << queue;
    EXPECT_EQ(result.status, 1) << queue;
    EXPECT_EQ(result.out, check_printer) << queue;
    EXPECT_EQ(result.err, "print: " + queue + ": the job was cancelled\r\n") << queue;
    const std::vector<SpoolerJob> jobs = spooler->jobs();
    ASSERT_EQ(jobs.size(), before + 1) << queue;
    EXPECT_EQ(jobs.back().state, job_cancelled) << queue;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(laser.received_anything());
  EXPECT_FALSE(alpha->received_anything());
}

// An endless input on a queue that renders is copied aside for its second
// reading until the copy cannot grow (a full disk, here a limit on the
// size of a file): the program then says so and ends, with no job made and
// nothing left in the temporary folder. Ctrl-C ends it as cleanly.
TEST_F(PrintSpooler, EndlessInputOnADrawnQueueEndsWhereItsCopyCannotGrow) {
  FakePrinter& laser = spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  const TempDir folder;
  ToolRun run = print_run({"/dev/zero"}, {"LPDEST=laser", "TMPDIR=" + folder.path().string()});
  run.file_size_limit = 4 << 20;
  const ToolResult full = run_tool(PRINT_PATH, run);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "couldn't read /dev/zero.\r\n");
  EXPECT_EQ(full.err,
            "print: temporary copy in " + folder.path().string() + ": File too large\r\n");
  EXPECT_TRUE(fs::is_empty(folder.path()));

  run.file_size_limit = 0;
  StartedTool print(PRINT_PATH, run);
  // Stopped once it is copying.
  const bool copying = eventually(
      [&] {
        std::error_code ignored;
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(print.pid()) + "/fd", ignored)) {
          if (fs::read_symlink(entry.path(), ignored)
                  .string()
                  .starts_with(folder.path().string())) {
            return true;
          }
        }
        return false;
      },
      seconds(30));
  kill(print.pid(), SIGINT);
  const ToolResult stopped = print.finish();
  ASSERT_TRUE(copying);
  EXPECT_EQ(stopped.signal, SIGINT);
  EXPECT_EQ(stopped.out, "");
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_TRUE(spooler->jobs().empty());
  EXPECT_FALSE(laser.received_anything());
}

// A spooler that stops taking the job is given up after a silence, rather
// than waited for without end.
TEST_F(PrintSpooler, HungSpoolerFailsTheJob) {
  const fs::path input = spooler->folder() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const int feed = open(input.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string block(65536, 'x');
  ASSERT_EQ(write(feed, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  StartedTool print(PRINT_PATH, print_run({input.string()}, {"LPDEST=alpha"}));
  const bool waiting = eventually([&] { return reading(print, input); }, seconds(30));
  spooler->hang();
  // More than the connection can hold, so that the program's sending stops.
  std::atomic<bool> ended = false;
  std::thread feeding([&] {
    for (std::size_t fed = 0; fed < (4u << 20) && !ended;) {
      pollfd room{feed, POLLOUT, 0};
      if (poll(&room, 1, 100) == 1 && write(feed, block.data(), block.size()) > 0) {
        fed += block.size();
      }
    }
  });
  const ToolResult result = print.finish();
  ended = true;
  feeding.join();
  close(feed);
  spooler->resume();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_EQ(result.err, "print: alpha: Connection timed out\r\n");
  // Ended unprinted once the spooler wakes (cancelled, or dropped for the
  // document cut short, whichever it reads first), not left to its timeout.
  std::vector<SpoolerJob> jobs;
  EXPECT_TRUE(eventually(
      [&] {
        jobs = spooler->jobs();
        return jobs.size() == 1 && jobs[0].state >= job_cancelled;
      },
      seconds(60)));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].state == job_cancelled || jobs[0].state == job_aborted) << jobs[0].state;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(alpha->received_anything());
}

// Ctrl-C while a file is read through for its characters, before the first
// sheet: no job was made, and none is left waiting for a document.
TEST_F(PrintSpooler, InterruptBeforeTheFirstSheetLeavesNoJob) {
  FakePrinter& laser = spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  const fs::path input = spooler->folder() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  ASSERT_EQ(write(feed, "text\r\n", 6), 6);
  StartedTool print(PRINT_PATH, print_run({input.string()}, {"LPDEST=laser"}));
  const bool waiting = eventually([&] { return reading(print, input); }, seconds(30));
  kill(print.pid(), SIGINT);
  const ToolResult result = print.finish();
  close(feed);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(spooler->jobs().empty());
  EXPECT_FALSE(laser.received_anything());
}

// A spooler that fails at the document's end: the job is not called printed.
TEST_F(PrintSpooler, SpoolerFailingAtTheDocumentsEndFailsTheJob) {
  const struct {
    DocumentEndFault::Fault fault;
    std::string reason;
  } cases[] = {
      // It stops answering once it has the whole document: the job's end is
      // never answered.
      {DocumentEndFault::Fault::stall, "Connection timed out"},
      // It answers the document with an error, whatever it did with the job.
      {DocumentEndFault::Fault::error_answer, "server-error-internal-error"},
  };
  for (const auto& c : cases) {
    const DocumentEndFault fault(*spooler, c.fault);
    const ToolResult result =
        print({"letter.txt"}, {"LPDEST=alpha", "CUPS_SERVER=" + fault.server()});
    EXPECT_TRUE(fault.stalled()) << c.reason;
    EXPECT_EQ(result.status, 1) << c.reason;
    EXPECT_EQ(result.out, check_printer) << c.reason;
    EXPECT_EQ(result.err, "print: alpha: " + c.reason + "\r\n");
  }
}

// Names, destinations, folders and the spooler's reasons reach the terminal
// with their control characters shown, so that none acts on it, and a line
// end in a name ends no line; the rest of each is as typed.
TEST_F(PrintSpooler, ControlCharactersInMessagesCannotActOnTheTerminal) {
  spooler->add_driver_queue("laser", {"-m", "drv:///sample.drv/generic.ppd"});
  // A FIFO is copied aside for its second reading on a queue that renders.
  const fs::path input = spooler->folder() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  ASSERT_EQ(write(feed, "text\r\n", 6), 6);
  const std::string socket_path = (spooler->folder() / "no\x1b[2Jspooler").string();
  const std::string socket_shown = (spooler->folder() / "no\\033[2Jspooler").string();
  const struct {
    std::string name;
    std::vector<std::string> variables;
    std::string out;
    std::string err;
  } cases[] = {
      {"red\x1b[31m\nline.txt",
       {"LPDEST=alpha"},
       "couldn't open red\\033[31m\\012line.txt for reading.\r\n",
       "print: red\\033[31m\\012line.txt: No such file or directory\r\n"},
      {"letter.txt",
       {"LPDEST=x\x1b]0;owned\x07"},
       check_printer,
       "print: x\\033]0;owned\\007: The printer or class does not exist.\r\n"},
      {"letter.txt",
       {"LPDEST=alpha", "CUPS_SERVER=" + socket_path},
       check_printer,
       "print: alpha: no print spooler is running at " + socket_shown +
           " (No such file or directory)\r\n"},
      {"input.pipe",
       {"LPDEST=laser", "TMPDIR=/nonexistent\x1b[31m"},
       "couldn't read input.pipe.\r\n",
       "print: temporary copy in /nonexistent\\033[31m: No such file or directory\r\n"},
  };
  for (const auto& c : cases) {
    // A wrapper (the memcheck one) needs a temporary folder that is there.
    const bool own_folder = c.variables.back().starts_with("TMPDIR=");
    if (own_folder && std::getenv("TOOL_WRAPPER") != nullptr) continue;
    const ToolResult result = print({c.name}, c.variables);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.out, c.out);
    // The reason first; what the user can do about it, if anything, after it.
    EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
  }
  close(feed);
  EXPECT_TRUE(spooler->jobs().empty());
}

}  // namespace
