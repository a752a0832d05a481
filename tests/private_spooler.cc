#include "private_spooler.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Where the spooler's programs live; /usr/sbin is not on every user's PATH.
std::string find_program(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The backend folder is searched too, because missing_tools looks for the socket backend by the
  // same route as the commands.
  path += ":/usr/sbin:/sbin:/usr/lib/cups/backend";
  std::size_t begin = 0;
  while (begin <= path.size()) {
    // For the last entry find returns npos, which min turns into the string's length; begin then
    // passes that length and the loop ends. Empty entries, as in "/bin::/sbin", are skipped.
    const std::size_t end = std::min(path.find(':', begin), path.size());
    const fs::path candidate = fs::path(path.substr(begin, end - begin)) / name;
    if (end > begin && access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

// Starts `command` with `environment`, its output appended to `log`. It is
// ended with the test, however the test ends, so that no scheduler outlives it.
pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& log) {
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + command[0]);
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input < 0 || output < 0 || prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
      _exit(126);
    }
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // A session of its own: a scheduler stopped to stand for a hung one is
    // then never the stopped member of an orphaned process group, which
    // the kernel would hang up and continue (a suite run in the background
    // of a shell that has gone makes its group so).
    setsid();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Blocks until the child ends, starting again when a signal interrupts the wait. A child killed by
// a signal gives -1, so callers can treat every nonzero result as failure.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Falls back to the numeric id when the group database has no entry for it.
std::string group_name() {
  const group* entry = getgrgid(getegid());
  return entry != nullptr ? entry->gr_name : std::to_string(getegid());
}

bool accepts_connections(const fs::path& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and the copy leaves out its last byte, so the path stays
  // null-terminated.
  socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

FakePrinter::FakePrinter() {
  // The port is left at zero, so the kernel picks a free one and getsockname reads it back.
  // Several printers can thus run side by side. The thread starts last, once the listener and the
  // pipe it polls exist.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(stop_, O_CLOEXEC) != 0) {
    throw std::runtime_error("fake printer: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  server_ = std::thread([this] { serve(); });
}

FakePrinter::~FakePrinter() {
  // Closing the write end raises a hangup on the read end, which wakes serve from either of its
  // polls. The descriptors serve uses are closed only after the join, so their numbers cannot be
  // reused under it.
  close(stop_[1]);
  server_.join();
  close(stop_[0]);
  close(listener_);
}

void FakePrinter::serve() {
  // One connection at a time, as a printer takes one job at a time.
  for (;;) {
    pollfd waiting[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0 || waiting[1].revents != 0) return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string job;
    for (;;) {
      pollfd reading[] = {{connection, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      // Stopping in the middle of a job drops what has arrived of it; only connections that ended
      // by themselves reach jobs_.
      if (poll(reading, 2, -1) < 0 || reading[1].revents != 0) {
        close(connection);
        return;
      }
      char buffer[65536];
      const ssize_t count = read(connection, buffer, sizeof buffer);
      // The sender marks the end of a job by closing its connection. One that closes without
      // sending anything still counts as an empty job.
      if (count <= 0) break;
      job.append(buffer, static_cast<std::size_t>(count));
      // Taken after the blocking read and released at the end of each round, so the waiting
      // methods can look at the state while a job is still coming in.
      const std::lock_guard lock(mutex_);
      received_anything_ = true;
      last_byte_ = std::chrono::steady_clock::now();
    }
    close(connection);
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
}

std::vector<std::string> FakePrinter::jobs() const {
  const std::lock_guard lock(mutex_);
  return jobs_;
}

// Polls until enough jobs are complete or the limit has passed. Running out of time is not an
// error here: the shorter list comes back and the caller must check its size.
std::vector<std::string> FakePrinter::wait_for_jobs(std::size_t count,
                                                    std::chrono::seconds limit) const {
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  while (jobs().size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return jobs();
}

// Also waits for silence, to catch jobs beyond the expected count. With count 1 and quiet 500 ms,
// a job done at 0 ms followed by a second whose last byte comes at 400 ms returns at about 900 ms,
// holding both if the second connection has closed. At the limit it returns whatever is there.
std::vector<std::string> FakePrinter::wait_for_settled_jobs(std::size_t count,
                                                            std::chrono::milliseconds quiet,
                                                            std::chrono::seconds limit) const {
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  for (;;) {
    {
      // The inner block frees the mutex before the sleep; otherwise serve could not record
      // anything meanwhile.
      const std::lock_guard lock(mutex_);
      const auto now = std::chrono::steady_clock::now();
      if ((jobs_.size() >= count && now - last_byte_ >= quiet) || now >= end) return jobs_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool FakePrinter::received_anything() const {
  const std::lock_guard lock(mutex_);
  return received_anything_;
}

// An empty result means every program was found; otherwise the text names the missing ones,
// separated by commas.
std::string PrivateSpooler::missing_tools() {
  std::string missing;
  for (const char* program : {"cupsd", "lpadmin", "lpoptions", "cupsreject", "cancel", "socket"}) {
    if (find_program(program).empty())
      missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  if (missing.empty()) return "";
  return "the print spooler's programs are not installed (missing: " + missing +
         "; Debian packages cups and cups-client)";
}

PrivateSpooler::PrivateSpooler(std::chrono::seconds document_wait)
    : socket_(folder_.path() / "spooler.sock") {
  const fs::path& root = folder_.path();
  // The scheduler's backends run as another user and must reach the spool.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const char* folder : {"spool", "tmp", "state", "cache", "log"}) {
    fs::create_directory(root / folder);
  }
  // A scheduler started as root runs its filters as user lp, who must make
  // files in these two; the sticky bit keeps each user's own.
  for (const char* folder : {"tmp", "cache"}) {
    // Set explicitly, since create_directory applies the umask and would leave out write
    // permission for others.
    fs::permissions(root / folder, fs::perms::all | fs::perms::sticky_bit);
  }
  write_file(root / "cupsd.conf", "Listen " + socket_.string() +
                                      "\n"
                                      "Browsing Off\n"
                                      "WebInterface No\n"
                                      "LogLevel warn\n"
                                      // A job whose document never arrives is dropped soon, not
                                      // after a quarter of an hour.
                                      "MultipleOperationTimeout " +
                                      std::to_string(document_wait.count()) +
                                      "\n"
                                      // What each job was handed stays to be read.
                                      "PreserveJobFiles Yes\n"
                                      "<Location />\n"
                                      "  Order allow,deny\n"
                                      "  Allow all\n"
                                      "</Location>\n");
  const std::string r = root.string();
  write_file(root / "cups-files.conf",
             "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nStateDir " +
                 r + "/state\nCacheDir " + r + "/cache\nAccessLog " + r +
                 "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                 "/log/page_log\nPrintcap " + r + "/printcap\n" +
                 // Whoever runs the tests administers their spooler.
                 "SystemGroup " + group_name() + "\n");
  // The -f option keeps cupsd in the foreground, so the pid returned by spawn is the scheduler
  // itself and can be stopped, continued and waited for.
  scheduler_ =
      spawn({find_program("cupsd"), "-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"},
            tool_environment({}), root / "scheduler.log");
  const auto end = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(20));
  // The socket appears some time after the start, so it is tried every 5 ms. The waitpid call
  // notices a scheduler that quits early, for example over its configuration, without waiting out
  // the limit. It also reaps that process, and -1 then keeps stop from signalling its old pid.
  while (!accepts_connections(socket_)) {
    int status = 0;
    if (waitpid(scheduler_, &status, WNOHANG) == scheduler_ ||
        std::chrono::steady_clock::now() > end) {
      scheduler_ = -1;
      stop();
      throw std::runtime_error("the private spooler did not start: " +
                               read_file(root / "scheduler.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

PrivateSpooler::~PrivateSpooler() { stop(); }

// The order matters: a scheduler frozen by hang must run again before it can answer cancel, and
// the fake printers go last because backends may be connected to them until the scheduler has
// ended. A second call finds scheduler_ at -1 and signals nothing.
void PrivateSpooler::stop() {
  if (scheduler_ > 0) {
    // A job still queued would keep a backend retrying past the scheduler.
    resume();
    client({"cancel", "-a"});
    kill(scheduler_, SIGTERM);
    wait_for(scheduler_);
    scheduler_ = -1;
  }
  printers_.clear();
}

// CUPS_SERVER points the tools at the private socket. HOME and CUPS_SERVERROOT lead lpoptions to
// keep its saved options in the temporary folder, not among the user's or the system's own.
std::vector<std::string> PrivateSpooler::client_environment() const {
  const std::string root = folder_.path().string();
  return {"CUPS_SERVER=" + socket_.string(), "HOME=" + root, "CUPS_SERVERROOT=" + root, "LPDEST",
          "PRINTER"};
}

// Runs one tool to its end and returns its exit status; its output collects in client.log, which
// some callers quote in their errors.
int PrivateSpooler::client(const std::vector<std::string>& command) const {
  std::vector<std::string> full = command;
  full[0] = find_program(command[0]);
  return wait_for(
      spawn(full, tool_environment(client_environment()), folder_.path() / "client.log"));
}

FakePrinter& PrivateSpooler::add_queue(const std::string& name) {
  return add_driver_queue(name, {});
}

FakePrinter& PrivateSpooler::add_driver_queue(const std::string& name,
                                              const std::vector<std::string>& driver_options) {
  auto printer = std::make_unique<FakePrinter>();
  const std::string uri = "socket://127.0.0.1:" + std::to_string(printer->port());
  // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
  // while before it would ask for encryption.
  std::vector<std::string> command = {"lpadmin", "-p", name, "-E", "-v", uri};
  command.insert(command.end(), driver_options.begin(), driver_options.end());
  if (client(command) != 0) {
    throw std::runtime_error("lpadmin failed: " + read_file(folder_.path() / "client.log"));
  }
  // printers_ owns the printer. The reference handed out lasts until stop, or until a queue of the
  // same name is added and replaces it.
  return *(printers_[name] = std::move(printer));
}

// Sets the scheduler's own default for everyone, whereas set_user_default saves a choice on the
// client side through lpoptions.
void PrivateSpooler::set_default(const std::string& name) {
  if (client({"lpadmin", "-d", name}) != 0) throw std::runtime_error("lpadmin -d failed");
}

void PrivateSpooler::set_user_default(const std::string& destination) {
  if (client({"lpoptions", "-d", destination}) != 0)
    throw std::runtime_error("lpoptions -d failed");
}

// The queue stays listed but refuses new jobs from here on.
void PrivateSpooler::reject_jobs(const std::string& name) {
  if (client({"cupsreject", name}) != 0) throw std::runtime_error("cupsreject failed");
}

void PrivateSpooler::cancel_job(int id) const {
  if (client({"cancel", std::to_string(id)}) != 0) throw std::runtime_error("cancel failed");
}

void PrivateSpooler::add_banner(const std::string& name) {
  if (client({"lpadmin", "-p", name, "-o", "job-sheets-default=standard"}) != 0) {
    throw std::runtime_error("lpadmin -o job-sheets-default failed");
  }
}

// A stopped process keeps its listening socket, so clients can still connect through the kernel's
// backlog but get no answer until resume.
void PrivateSpooler::hang() const { kill(scheduler_, SIGSTOP); }

// Continuing a process that already runs changes nothing, so stop and StallAtDocumentEnd call this
// without checking.
void PrivateSpooler::resume() const { kill(scheduler_, SIGCONT); }

std::vector<SpoolerJob> PrivateSpooler::jobs() const {
  http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              10000, nullptr);
  if (http == nullptr) throw std::runtime_error("cannot reach the private spooler");
  cups_job_t* listed = nullptr;
  // No queue name, 0 for "my jobs only" and CUPS_WHICHJOBS_ALL together ask for all users' jobs on
  // all queues, finished ones included. A failed request gives a negative count, and so an empty
  // list.
  const int count = cupsGetJobs2(http, &listed, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<SpoolerJob> jobs;
  for (int i = 0; i < count; ++i) {
    jobs.push_back({listed[i].id, listed[i].dest, listed[i].title,
                    listed[i].format != nullptr ? listed[i].format : "", listed[i].state});
  }
  cupsFreeJobs(count, listed);
  httpClose(http);
  return jobs;
}

// Creates the job and sends nothing after it, so the scheduler waits for a document for the
// document_wait given to the constructor. Ids start at 1; 0 means the request failed.
int PrivateSpooler::make_job_without_document(const std::string& queue) const {
  http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              10000, nullptr);
  if (http == nullptr) throw std::runtime_error("cannot reach the private spooler");
  const int id = cupsCreateJob(http, queue.c_str(), "no document", 0, nullptr);
  httpClose(http);
  if (id <= 0) throw std::runtime_error("cannot make a job on " + queue);
  return id;
}

std::string PrivateSpooler::document(int id) const {
  std::string name = std::to_string(id);
  // The scheduler pads job ids to five digits in spool file names: 7 becomes d00007-001, while
  // 123456 stays d123456-001. The ending picks the job's first document.
  name.insert(0, name.size() < 5 ? 5 - name.size() : 0, '0');
  return read_file(folder_.path() / "spool" / ("d" + name + "-001"));
}

void PrivateSpooler::save_options(const std::string& destination,
                                  const std::vector<std::string>& options) {
  std::vector<std::string> command = {"lpoptions", "-p", destination};
  for (const std::string& option : options) {
    command.push_back("-o");
    command.push_back(option);
  }
  if (client(command) != 0) {
    throw std::runtime_error("lpoptions failed: " + read_file(folder_.path() / "client.log"));
  }
}

namespace {

// The caller owns the returned descriptor; -1 means no connection, and nothing is left open then.
int connect_to(const fs::path& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

bool send_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the whole
    // test. One send may take only part of the bytes, hence the loop.
    const ssize_t sent = send(fd, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

DocumentEndFault::DocumentEndFault(const PrivateSpooler& spooler, Fault fault)
    : spooler_(spooler), fault_(fault), socket_(spooler.folder() / "fault.sock") {
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_.string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 || pipe2(stop_, O_CLOEXEC) != 0) {
    throw std::runtime_error("failing way to the spooler: cannot listen at " + socket_.string());
  }
  server_ = std::thread([this] { serve(); });
}

DocumentEndFault::~DocumentEndFault() {
  close(stop_[1]);
  server_.join();
  for (std::thread& relay : relays_) relay.join();
  close(stop_[0]);
  close(listener_);
  // So that the next one listens there again.
  unlink(socket_.c_str());
  spooler_.resume();
}

void DocumentEndFault::serve() {
  for (;;) {
    pollfd waiting[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0 || waiting[1].revents != 0) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const std::lock_guard lock(mutex_);
    relays_.emplace_back([this, client] { relay(client); });
  }
}

void DocumentEndFault::relay(int client) {
  const int server = connect_to(spooler_.socket());
  // The end of a chunked request: the last chunk's line end, then the empty chunk.
  const std::string end = "\r\n0\r\n\r\n";
  std::string tail;
  bool rewrite = false;
  std::string answer;
  while (server >= 0) {
    pollfd ready[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(ready, 3, -1) < 0 || ready[2].revents != 0) break;
    char buffer[65536];
    if (ready[0].revents != 0) {
      const ssize_t count = recv(client, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      tail = (tail + std::string(buffer, static_cast<std::size_t>(count)));
      tail.erase(0, tail.size() > end.size() ? tail.size() - end.size() : 0);
      if (!stalled_ && tail == end) {
        if (fault_ == Fault::stall) spooler_.hang();
        rewrite = fault_ == Fault::error_answer;
        stalled_ = true;
      }
      if (!send_all(server, buffer, static_cast<std::size_t>(count))) break;
    }
    if (ready[1].revents != 0) {
      const ssize_t count = recv(server, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      if (!rewrite) {
        if (!send_all(client, buffer, static_cast<std::size_t>(count))) break;
        continue;
      }
      // The answer is held until its status is in: the two bytes after the
      // version that start the answer's body (after its chunk's size line,
      // when it comes in chunks).
      answer.append(buffer, static_cast<std::size_t>(count));
      const std::size_t headers_end = answer.find("\r\n\r\n");
      if (headers_end == std::string::npos) continue;
      std::size_t body = headers_end + 4;
      if (answer.substr(0, headers_end).find("chunked") != std::string::npos) {
        const std::size_t size_end = answer.find("\r\n", body);
        if (size_end == std::string::npos) continue;
        body = size_end + 2;
      }
      if (answer.size() < body + 4) continue;
      // server-error-internal-error
      answer[body + 2] = '\x05';
      answer[body + 3] = '\x00';
      rewrite = false;
      if (!send_all(client, answer.data(), answer.size())) break;
    }
  }
  close(client);
  if (server >= 0) close(server);
}
