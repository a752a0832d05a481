#ifndef TESTS_PRIVATE_SPOOLER_H_
#define TESTS_PRIVATE_SPOOLER_H_

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"

// A printer on 127.0.0.1 that records every byte it is sent. Each
// connection is one job; it is recorded when the sender closes it.
class FakePrinter {
 public:
  FakePrinter();
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  int port() const { return port_; }
  // The jobs received so far, whole.
  std::vector<std::string> jobs() const;
  // Waits until `count` jobs have arrived, for at most `limit` (scaled).
  std::vector<std::string> wait_for_jobs(std::size_t count, std::chrono::seconds limit) const;
  // Waits, for at most `limit` (scaled), until `count` jobs have arrived and no byte
  // has come for `quiet`: a rendered job comes sheet by sheet, for seconds.
  std::vector<std::string> wait_for_settled_jobs(std::size_t count, std::chrono::milliseconds quiet,
                                                 std::chrono::seconds limit) const;
  // Whether any byte at all has arrived, finished job or not.
  bool received_anything() const;

 private:
  void serve();

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> jobs_;
  bool received_anything_ = false;
  std::chrono::steady_clock::time_point last_byte_;
  std::thread server_;
};

// A job as the spooler lists it.
struct SpoolerJob {
  int id;
  std::string destination;
  std::string title;
  std::string format;  // the document format the job was handed with
  int state;  // the IPP job state: 3 pending, 4 held ... 7 cancelled, 8 aborted, 9 completed
};

// A print spooler of the test's own: a scheduler in a temporary folder,
// listening on a unix socket there alone, with queues on fake printers.
// Nothing of the machine's own spooler is used or touched. Stopped, with
// every job cancelled, when it goes.
class PrivateSpooler {
 public:
  // Why the spooler cannot run on this machine, or empty when it can.
  static std::string missing_tools();

  // `document_wait` is how long a job made with no document yet waits for
  // one before the scheduler aborts it (its MultipleOperationTimeout):
  // short, so that a job left so is dropped within the test.
  explicit PrivateSpooler(std::chrono::seconds document_wait = std::chrono::seconds(1));
  ~PrivateSpooler();
  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  // The environment that points a client at this spooler alone, with no
  // destination of its own chosen: the changes for `ToolRun::environment`.
  std::vector<std::string> client_environment() const;
  const std::filesystem::path& folder() const { return folder_.path(); }

  // A raw queue on a new fake printer.
  FakePrinter& add_queue(const std::string& name);
  // A queue with one of the spooler's own drivers on a new fake printer;
  // `driver_options` are lpadmin's, e.g. {"-m", "drv:///sample.drv/generic.ppd"}.
  FakePrinter& add_driver_queue(const std::string& name,
                                const std::vector<std::string>& driver_options);
  void set_default(const std::string& name);
  // Makes `destination` ("queue" or "queue/instance") the user's own
  // default, saved in their options as the spooler's client saves it.
  void set_user_default(const std::string& destination);
  void reject_jobs(const std::string& name);
  // Cancels job `id` as a user does with the spooler's own client.
  void cancel_job(int id) const;
  // Makes the queue print a banner page before every job that does not refuse one.
  void add_banner(const std::string& name);
  std::vector<SpoolerJob> jobs() const;
  // Makes a job on `queue` and hands it no document, as a client that is
  // slow to send one does; its id.
  int make_job_without_document(const std::string& queue) const;
  // The document of job `id` as the spooler was handed it: it keeps every
  // job's files.
  std::string document(int id) const;
  // Saves options for `destination` ("queue" or "queue/instance") as a
  // user does with the spooler's own client, in this spooler's folder.
  void save_options(const std::string& destination, const std::vector<std::string>& options);
  // Stops the scheduler where it is, as a hung one stands, and lets it go on.
  void hang() const;
  void resume() const;
  // The socket the scheduler listens on.
  const std::filesystem::path& socket() const { return socket_; }

 private:
  // Runs a spooler client command against this spooler; its status.
  int client(const std::vector<std::string>& command) const;
  void stop();

  TempDir folder_;
  std::filesystem::path socket_;
  pid_t scheduler_ = -1;
  std::map<std::string, std::unique_ptr<FakePrinter>> printers_;
};

// A way to the private spooler that passes every byte both ways until a
// client ends a document (a request's last, empty chunk), and then fails
// as `Fault` says: `stall` stops the spooler, as one that hangs at that
// moment stands, and the end goes on to it (the spooler's own silence
// limit, not the test's, ends the wait); `error_answer` passes the
// spooler's answer to the document on with an error status in place of
// its own.
class DocumentEndFault {
 public:
  enum class Fault { stall, error_answer };
  DocumentEndFault(const PrivateSpooler& spooler, Fault fault);
  ~DocumentEndFault();
  DocumentEndFault(const DocumentEndFault&) = delete;
  DocumentEndFault& operator=(const DocumentEndFault&) = delete;

  // The server for a client's CUPS_SERVER.
  std::string server() const { return socket_.string(); }
  // Whether a document has ended, and the fault been made.
  bool stalled() const { return stalled_; }

 private:
  void serve();
  void relay(int client);

  const PrivateSpooler& spooler_;
  const Fault fault_;
  std::filesystem::path socket_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<bool> stalled_ = false;
  std::mutex mutex_;
  std::vector<std::thread> relays_;
  std::thread server_;
};

#endif  // TESTS_PRIVATE_SPOOLER_H_
