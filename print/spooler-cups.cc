// Print jobs through the print spooler's client library: one job per run,
// a text document for the queue to render, its bytes handed over as the page
// stream makes them.

#include "spooler.h"

#include <cups/cups.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "page_fit.h"

bool has_spooler() { return true; }

namespace {

// Long enough for a spooler on another host; a local one answers at once.
constexpr int connect_timeout_ms = 30000;
// A spooler that takes no byte and gives no answer for this long has hung:
// the job fails rather than waiting without end.
constexpr double silence_limit_seconds = 30;
// Withdrawing a job is one short request; a spooler that does not answer it
// soon will not answer it at all.
constexpr double cancel_silence_limit_seconds = 5;

int give_up(http_t*, void*) { return 0; }

struct CloseConnection {
  void operator()(http_t* http) const { httpClose(http); }
};
struct FreeDestination {
  void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};
struct FreeDestinationInfo {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using Connection = std::unique_ptr<http_t, CloseConnection>;
using Destination = std::unique_ptr<cups_dest_t, FreeDestination>;
using DestinationInfo = std::unique_ptr<cups_dinfo_t, FreeDestinationInfo>;

bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// The spooler as the user names it: a socket path, or a host and its port.
std::string server_label() {
  const std::string server = cupsServer();
  if (server.starts_with('/')) return server;
  return server + ":" + std::to_string(ippPort());
}

// Why a socket path does not answer. The library says only that the host is
// down; a path with no socket, or one no scheduler listens on, is a spooler
// that is not running.
std::string socket_failure(const std::string& path) {
  int error = 0;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    error = errno;
  } else {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      error = errno;
    }
    if (fd >= 0) close(fd);
  }
  if (error == ENOENT || error == ECONNREFUSED) {
    return "no print spooler is running at " + path + " (" + std::strerror(error) + ")";
  }
  return "cannot reach the print spooler at " + path + ": " +
         (error != 0 ? std::strerror(error) : cupsLastErrorString());
}

// Where the library looks for this machine's spooler when none is named;
// with no socket there, it tries the spooler's usual port on localhost.
constexpr const char* usual_socket = "/run/cups/cups.sock";
constexpr const char* usual_server = "localhost:631";

bool is_loopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LOOPBACK(&ipv6->sin6_addr);
  }
  return false;
}

// Why a spooler's port does not answer. The library says only that the
// host is down. On this machine, a port that nothing listens on is a
// spooler that is not running; a spooler elsewhere keeps the library's reason.
std::string port_failure(const std::string& host, int port, int library_error) {
  const std::string server = host + ":" + std::to_string(port);
  const std::string unreachable =
      "cannot reach the print spooler at " + server + ": " + std::strerror(library_error);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) {
    return unreachable;
  }
  // Nothing listens when no address answers and one refuses; an address the
  // machine lacks (::1 without IPv6) says nothing either way.
  bool refused = false;
  bool elsewhere = false;
  for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
    if (!is_loopback(address->ai_addr)) {
      elsewhere = true;
      continue;
    }
    const int fd = socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      elsewhere = true;
    } else if (errno == ECONNREFUSED) {
      refused = true;
    }
    close(fd);
  }
  freeaddrinfo(addresses);
  if (elsewhere || !refused) return unreachable;
  struct stat status {};
  if (server == usual_server && stat(usual_socket, &status) != 0) {
    return std::string("no print spooler is running (nothing at ") + usual_socket + " or " +
           usual_server + ")";
  }
  return "no print spooler is running at " + server + " (" + std::strerror(ECONNREFUSED) + ")";
}

// Connects before anything is looked up: the lookup alone reports a spooler
// that cannot be reached as one without the destination.
Connection connect_to_spooler(std::string& failure, double silence_limit = silence_limit_seconds) {
  Connection http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
  if (http == nullptr) {
    failure = "cannot reach the print spooler at " + server_label() + ": " + cupsLastErrorString();
    return nullptr;
  }
  if (httpReconnect2(http.get(), connect_timeout_ms, nullptr) != 0) {
    const std::string server = cupsServer();
    failure = server.starts_with('/') ? socket_failure(server)
                                      : port_failure(server, ippPort(), httpError(http.get()));
    return nullptr;
  }
  httpSetTimeout(http.get(), silence_limit, give_up, nullptr);
  return http;
}

// The sheet a job on `destination` is printed on when it names none: the
// queue's default media. The library's own default lookup can answer with
// another size (Letter for a queue set to A4), so the default is looked up
// by its name first.
std::optional<Media> default_media(http_t* http, cups_dest_t* destination, cups_dinfo_t* info) {
  cups_size_t size{};
  ipp_attribute_t* named = cupsFindDestDefault(http, destination, info, CUPS_MEDIA);
  const char* name = named != nullptr ? ippGetString(named, 0, nullptr) : nullptr;
  if ((name == nullptr ||
       !cupsGetDestMediaByName(http, destination, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size)) &&
      !cupsGetDestMediaDefault(http, destination, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return std::nullopt;
  }
  return Media{size.width, size.length, size.left, size.right, size.bottom, size.top};
}

std::string destination_label(const cups_dest_t& destination) {
  std::string label = destination.name;
  if (destination.instance != nullptr) label += std::string("/") + destination.instance;
  return label;
}

class SpoolerJob : public Printer {
 public:
  SpoolerJob(Connection http, Destination destination, DestinationInfo info, int job_id)
      : http_(std::move(http)),
        destination_(std::move(destination)),
        info_(std::move(info)),
        job_id_(job_id),
        label_(destination_label(*destination_)) {}
  ~SpoolerJob() override {
    if (!ended_) cancel();
  }

  // Opens the job's one document: plain text, which the queue renders for
  // its printer and a raw queue passes on unchanged.
  bool start(const std::string& name) {
    if (cupsStartDestDocument(http_.get(), destination_.get(), info_.get(), job_id_, name.c_str(),
                              CUPS_FORMAT_TEXT, 0, nullptr, 1) == HTTP_STATUS_CONTINUE) {
      return true;
    }
    fail();
    return false;
  }

  bool write(const unsigned char* bytes, std::size_t count) override {
    // A chunk that could not be sent is not always reported by the call
    // itself; the connection keeps the error.
    if (cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(bytes), count) ==
            HTTP_STATUS_CONTINUE &&
        httpError(http_.get()) == 0) {
      return true;
    }
    fail();
    return false;
  }

  bool finish() override {
    ended_ = true;
    if (succeeded(cupsFinishDestDocument(http_.get(), destination_.get(), info_.get()))) {
      return true;
    }
    fail();
    return false;
  }

  void cancel() override {
    ended_ = true;
    // The spooler drops a document whose connection goes before it is
    // finished; the job around it is cancelled over a new connection.
    http_.reset();
    std::string unreachable;
    const Connection http = connect_to_spooler(unreachable, cancel_silence_limit_seconds);
    if (http != nullptr) cupsCancelDestJob(http.get(), destination_.get(), job_id_);
  }

  std::string failure() const override { return failure_; }

 private:
  // The connection's own error, when it has one, is the one that happened:
  // the library's last error may be from an earlier request.
  void fail() {
    int error = http_ != nullptr ? httpError(http_.get()) : 0;
    // The library reports the silence limit as a write that would block.
    if (error == EAGAIN || error == EWOULDBLOCK) error = ETIMEDOUT;
    failure_ = label_ + ": " + (error != 0 ? std::strerror(error) : cupsLastErrorString());
  }

  Connection http_;
  Destination destination_;
  DestinationInfo info_;
  int job_id_;
  std::string label_;
  std::string failure_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           std::string& failure) {
  const std::string label = destination.empty() ? "default destination" : destination;
  Connection http = connect_to_spooler(failure);
  if (http == nullptr) {
    failure = label + ": " + failure;
    return nullptr;
  }
  if (destination.empty()) {
    // An empty LPDEST or PRINTER counts as unset, as it does for the choice
    // of printer; the library would take it for a name.
    for (const char* variable : {"LPDEST", "PRINTER"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value == '\0') unsetenv(variable);
    }
  }
  // "queue/instance", as other spooler clients take it.
  const std::string::size_type slash = destination.find('/');
  const std::string name = destination.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : destination.substr(slash + 1);
  Destination found(cupsGetNamedDest(http.get(), destination.empty() ? nullptr : name.c_str(),
                                     instance.empty() ? nullptr : instance.c_str()));
  if (found == nullptr) {
    failure = label + ": " + cupsLastErrorString();
    return nullptr;
  }
  DestinationInfo info(cupsCopyDestInfo(http.get(), found.get()));
  if (info == nullptr) {
    failure = destination_label(*found) + ": " + cupsLastErrorString();
    return nullptr;
  }
  const std::string job_title(title);
  // No banner page of the queue's own: the sheets hold the stream alone.
  std::vector<cups_option_t> options = {
      {const_cast<char*>("job-sheets"), const_cast<char*>("none")}};
  // A pitch at which each page of the stream is one sheet and no line of 80
  // columns wraps. A queue with no media of its own takes the bytes as they are.
  std::string characters_per_inch;
  std::string lines_per_inch;
  if (const std::optional<Media> media = default_media(http.get(), found.get(), info.get())) {
    if (const std::optional<PageFit> fit = fit_page(*media)) {
      characters_per_inch = std::to_string(fit->characters_per_inch);
      lines_per_inch = std::to_string(fit->lines_per_inch);
      options.push_back({const_cast<char*>("cpi"), characters_per_inch.data()});
      options.push_back({const_cast<char*>("lpi"), lines_per_inch.data()});
    }
  }
  int job_id = 0;
  if (!succeeded(cupsCreateDestJob(http.get(), found.get(), info.get(), &job_id, job_title.c_str(),
                                   static_cast<int>(options.size()), options.data())) ||
      job_id <= 0) {
    failure = destination_label(*found) + ": " + cupsLastErrorString();
    return nullptr;
  }
  auto job =
      std::make_unique<SpoolerJob>(std::move(http), std::move(found), std::move(info), job_id);
  if (!job->start(job_title)) {
    failure = job->failure();
    job->cancel();
    return nullptr;
  }
  return job;
}
