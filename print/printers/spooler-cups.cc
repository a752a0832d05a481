// Print jobs through the print spooler's client library: one job per run,
// handed over as the page stream makes it. A queue that renders gets a PDF
// document drawn here; a raw queue gets the stream's bytes unchanged.

#include "spooler.h"

#include <cups/cups.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "drawn_printer.h"
#include "pdf_canvas.h"
#include "sheet_geometry.h"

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
PrinterFailure socket_failure(const std::string& path) {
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
    return {"no print spooler is running at " + path + " (" + std::strerror(error) + ")",
            Mend::spooler};
  }
  return {"cannot reach the print spooler at " + path + ": " +
          (error != 0 ? std::strerror(error) : cupsLastErrorString())};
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
PrinterFailure port_failure(const std::string& host, int port, int library_error) {
  const std::string server = host + ":" + std::to_string(port);
  const PrinterFailure unreachable{"cannot reach the print spooler at " + server + ": " +
                                   std::strerror(library_error)};
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  int looked_up = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses);
  // The library tries this machine for localhost without looking the name
  // up, so a system with no hosts file (a minimal one) still has it: so has
  // this check.
  if (looked_up != 0 && host == "localhost") {
    looked_up = getaddrinfo("127.0.0.1", std::to_string(port).c_str(), &hints, &addresses);
  }
  if (looked_up != 0) {
    return {"cannot reach the print spooler at " + server + ": the name " + host +
                " does not resolve (" + gai_strerror(looked_up) + ")",
            Mend::server_name};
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
    return {std::string("no print spooler is running (nothing at ") + usual_socket + " or " +
                usual_server + ")",
            Mend::spooler};
  }
  return {"no print spooler is running at " + server + " (" + std::strerror(ECONNREFUSED) + ")",
          Mend::spooler};
}

// Connects before anything is looked up: the lookup alone reports a spooler
// that cannot be reached as one without the destination.
Connection connect_to_spooler(PrinterFailure& failure,
                              double silence_limit = silence_limit_seconds) {
  Connection http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
  if (http == nullptr) {
    // Only a name that does not resolve leaves the library no connection to try.
    failure = {"cannot reach the print spooler at " + server_label() + ": " + cupsLastErrorString(),
               Mend::server_name};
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

// What a queue that renders is sent, and what a raw one is: the spooler is
// told, so that it never guesses the format from the bytes.
constexpr const char* drawn_format = "application/pdf";
constexpr const char* raw_format = "application/vnd.cups-raw";

Media media_of(const cups_size_t& size) {
  return Media{size.width, size.length, size.left, size.right, size.bottom, size.top};
}

// The sheet a job on `destination` is printed on when it names none: the
// queue's default media. The library's own default lookup can answer with
// another size (Letter for a queue set to A4), so the default is looked up
// by its name first. Empty for a queue that reports no media: a raw one.
std::optional<Media> default_media(http_t* http, cups_dest_t* destination, cups_dinfo_t* info) {
  cups_size_t size{};
  ipp_attribute_t* named = cupsFindDestDefault(http, destination, info, CUPS_MEDIA);
  const char* name = named != nullptr ? ippGetString(named, 0, nullptr) : nullptr;
  if ((name == nullptr ||
       !cupsGetDestMediaByName(http, destination, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size)) &&
      !cupsGetDestMediaDefault(http, destination, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return std::nullopt;
  }
  return media_of(size);
}

// The sheet the user's saved `media` names, with the queue's margins for it,
// else the library's usual ones; empty when the name is no known size.
std::optional<Media> named_media(http_t* http, cups_dest_t* destination, cups_dinfo_t* info,
                                 const char* name) {
  cups_size_t size{};
  if (cupsGetDestMediaByName(http, destination, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    return media_of(size);
  }
  for (pwg_media_t* (*lookup)(const char*) : {pwgMediaForPWG, pwgMediaForLegacy, pwgMediaForPPD}) {
    if (const pwg_media_t* known = lookup(name)) {
      return with_usual_margins(known->width, known->length);
    }
  }
  return std::nullopt;
}

// The margins and orientation saved in the user's options for `destination`
// (the queue's own defaults among them).
SheetOptions saved_sheet_options(const cups_dest_t& destination) {
  const auto saved = [&destination](const char* name) {
    return cupsGetOption(name, destination.num_options, destination.options);
  };
  return SheetOptions{{saved_margin(saved("page-left")), saved_margin(saved("page-right")),
                       saved_margin(saved("page-top")), saved_margin(saved("page-bottom"))},
                      saved_orientation(saved("landscape"), saved("orientation-requested"))};
}

// Options that shape the drawn sheets: applied in the drawing, they are not
// for the spooler, which would turn a turned sheet again, or shrink one to
// fit inside the margins a second time.
bool shapes_the_sheet(std::string_view option) {
  return option == "page-left" || option == "page-right" || option == "page-top" ||
         option == "page-bottom" || option == "landscape" || option == "orientation-requested";
}

std::string destination_label(const cups_dest_t& destination) {
  std::string label = destination.name;
  if (destination.instance != nullptr) label += std::string("/") + destination.instance;
  return label;
}

// The job's one document on the spooler's connection, and the job around it.
class SpoolerDocument : public ByteSink {
 public:
  SpoolerDocument(Connection http, Destination destination, DestinationInfo info, std::string label)
      : http_(std::move(http)),
        destination_(std::move(destination)),
        info_(std::move(info)),
        label_(std::move(label)) {}
  ~SpoolerDocument() override {
    if (job_id_ > 0 && !ended_) cancel();
  }

  // The job to make, with `options`, and its document of `format`: made when
  // the document's first byte is ready. A job made early would wait with no
  // document while the file is read, and the spooler drops a job that waits
  // too long; and only then does the program watch for an interrupt that
  // would have to withdraw it.
  void start(const std::string& title, const char* format,
             const std::vector<cups_option_t>& options) {
    title_ = title;
    format_ = format;
    options_ = options;
  }

  bool write(const unsigned char* bytes, std::size_t count) override {
    if (!open_job()) return false;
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

  bool finish() {
    if (!open_job()) return false;
    ended_ = true;
    // The document's end is the spooler's answer to it. The library's own
    // finishing call keeps no error when that answer never comes (a spooler
    // gone silent): its last error is then the job's creation, a success.
    const std::string resource = "/printers/" + std::string(destination_->name);
    ipp_t* const response = cupsGetResponse(http_.get(), resource.c_str());
    const ipp_status_t status =
        response != nullptr ? ippGetStatusCode(response) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ippDelete(response);
    if (response == nullptr || !succeeded(status)) {
      fail(response == nullptr);
      return false;
    }
    return job_kept();
  }

  void cancel() {
    if (job_id_ <= 0) return;
    ended_ = true;
    // The job is cancelled over a new connection while its document's is
    // still open: closed first, the spooler would abort the job for the
    // document cut short before it read the cancel, and list it as failed.
    cancel_job(job_id_.exchange(0));
    http_.reset();
  }

  // Cancels the job over a connection of its own, touching nothing the job's
  // own thread uses: for an interrupt, which comes on another thread. A job
  // being made meanwhile is waited for and cancelled too; none is made after.
  void withdraw() {
    const std::lock_guard lock(opening_);
    withdrawn_ = true;
    cancel_job(job_id_.exchange(0));
  }

  const std::string& label() const { return label_; }
  std::string failure() const { return failure_; }

 private:
  // Makes the job and opens its document, once; false when that failed.
  bool open_job() {
    if (job_id_ > 0 || ended_) return job_id_ > 0;
    int id = 0;
    {
      // Made and listed under the lock a withdrawal takes, so that a job an
      // interrupt withdrew is never made again by the next write.
      std::unique_lock lock(opening_);
      if (withdrawn_) end_with_the_interrupt(lock);
      if (!succeeded(cupsCreateDestJob(http_.get(), destination_.get(), info_.get(), &id,
                                       title_.c_str(), static_cast<int>(options_.size()),
                                       options_.data())) ||
          id <= 0) {
        ended_ = true;
        failure_ = label_ + ": " + cupsLastErrorString();
        return false;
      }
      job_id_ = id;
    }
    if (cupsStartDestDocument(http_.get(), destination_.get(), info_.get(), id, title_.c_str(),
                              format_, 0, nullptr, 1) == HTTP_STATUS_CONTINUE) {
      return true;
    }
    fail();
    cancel();
    return false;
  }

  // Whether the job the spooler has taken whole is still there to print:
  // one the spooler aborted or someone cancelled meanwhile is not printed.
  bool job_kept() {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 ("ipp://localhost/jobs/" + std::to_string(job_id_.load())).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    ipp_t* const response = cupsDoRequest(http_.get(), request, "/jobs/");
    ipp_attribute_t* const state =
        response != nullptr ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    const int value = state != nullptr ? ippGetInteger(state, 0) : 0;
    ippDelete(response);
    // A job the spooler no longer lists, or one it will not say, was taken
    // whole: the answer above said so.
    if (value == IPP_JSTATE_ABORTED) {
      failure_ = label_ + ": the spooler aborted the job";
      return false;
    }
    if (value == IPP_JSTATE_CANCELED) {
      stop_if_withdrawn();
      failure_ = label_ + ": the job was cancelled";
      return false;
    }
    return true;
  }

  // Cancels job `id` over a connection of its own; nothing for no job.
  void cancel_job(int id) const {
    if (id <= 0) return;
    PrinterFailure unreachable;
    const Connection http = connect_to_spooler(unreachable, cancel_silence_limit_seconds);
    if (http != nullptr) cupsCancelDestJob(http.get(), destination_.get(), id);
  }

  // Once an interrupt has withdrawn the job, the program is ending by that
  // signal: this thread sends nothing more and reports nothing, neither a
  // new job nor the failure of the one withdrawn.
  [[noreturn]] void end_with_the_interrupt(std::unique_lock<std::mutex>& lock) {
    for (;;) ending_.wait(lock);
  }
  void stop_if_withdrawn() {
    std::unique_lock lock(opening_);
    if (withdrawn_) end_with_the_interrupt(lock);
  }

  // The connection's own error, when it has one, is the one that happened:
  // the library's last error may be from an earlier request. `no_answer`:
  // the spooler gave none, whatever the library last recorded.
  void fail(bool no_answer = false) {
    stop_if_withdrawn();
    int error = http_ != nullptr ? httpError(http_.get()) : 0;
    // The library reports the silence limit as a write that would block.
    if (error == EAGAIN || error == EWOULDBLOCK) error = ETIMEDOUT;
    if (error != 0) {
      failure_ = label_ + ": " + std::strerror(error);
    } else {
      failure_ =
          label_ + ": " +
          (no_answer ? "the print spooler did not answer the job's end" : cupsLastErrorString());
    }
  }

  Connection http_;
  Destination destination_;
  DestinationInfo info_;
  std::string label_;
  std::string title_;
  const char* format_ = nullptr;
  std::vector<cups_option_t> options_;
  // Read by an interrupt's thread too.
  std::atomic<int> job_id_ = 0;
  // Whether an interrupt has withdrawn the job; set, and read, under the lock.
  std::mutex opening_;
  bool withdrawn_ = false;
  // Never signalled: what waits on it waits for the signal to end the program.
  std::condition_variable ending_;
  std::string failure_;
  bool ended_ = false;
};

// A raw queue's job: the stream's bytes as they are.
class RawJob : public Printer {
 public:
  explicit RawJob(std::unique_ptr<SpoolerDocument> document) : document_(std::move(document)) {}
  bool write(const unsigned char* bytes, std::size_t count) override {
    return document_->write(bytes, count);
  }
  bool finish() override { return document_->finish(); }
  void cancel() override { document_->cancel(); }
  void withdraw() override { document_->withdraw(); }
  std::string failure() const override { return document_->failure(); }

 private:
  std::unique_ptr<SpoolerDocument> document_;
};

// A rendering queue's document: the sheets drawn as PDF, handed over page
// by page.
class PdfDocument : public SheetCanvas {
 public:
  explicit PdfDocument(std::unique_ptr<SpoolerDocument> document)
      : document_(std::move(document)) {}
  ~PdfDocument() override {
    // The drawing goes first: it writes into the document.
    sheets_.reset();
  }
  void draw_with(std::unique_ptr<PdfSheets> sheets) { sheets_ = std::move(sheets); }
  SpoolerDocument& document() { return *document_; }

  bool print_sheet(const Sheet& sheet) override { return sheets_->print_sheet(sheet); }
  bool finish() override { return sheets_->finish() && document_->finish(); }
  // What is drawn of it is never finished: it goes with the document.
  void cancel() override { document_->cancel(); }
  void withdraw() override { document_->withdraw(); }
  // A document that could not be made says why; else the spooler's failure.
  std::string failure() const override {
    const std::string drawing = sheets_ != nullptr ? sheets_->failure() : "";
    return drawing.empty() ? document_->failure() : document_->label() + ": " + drawing;
  }

 private:
  std::unique_ptr<SpoolerDocument> document_;
  std::unique_ptr<PdfSheets> sheets_;
};

}  // namespace

std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           PrinterFailure& failure) {
  const std::string typed = destination.empty() ? "default destination" : destination;
  Connection http = connect_to_spooler(failure);
  if (http == nullptr) {
    failure.reason = typed + ": " + failure.reason;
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
  // "queue/instance", as other spooler clients take it. The destination
  // found carries the user's saved options for it.
  const std::string::size_type slash = destination.find('/');
  const std::string name = destination.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : destination.substr(slash + 1);
  Destination found(cupsGetNamedDest(http.get(), destination.empty() ? nullptr : name.c_str(),
                                     instance.empty() ? nullptr : instance.c_str()));
  if (found == nullptr) {
    // No such destination, or no default: the user's to choose.
    failure = {typed + ": " + cupsLastErrorString(),
               cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? Mend::destination : Mend::none};
    return nullptr;
  }
  // Named as the user typed it; the default as the spooler names it.
  const std::string label = destination.empty() ? destination_label(*found) : destination;
  DestinationInfo info(cupsCopyDestInfo(http.get(), found.get()));
  if (info == nullptr) {
    failure = {label + ": " + cupsLastErrorString()};
    return nullptr;
  }
  const std::optional<Media> queue_media = default_media(http.get(), found.get(), info.get());
  const bool drawn = queue_media.has_value();
  const char* const format = drawn ? drawn_format : raw_format;
  if (!cupsCheckDestSupported(http.get(), found.get(), info.get(), "document-format", format)) {
    failure = {label + ": the destination takes neither PDF documents nor raw bytes"};
    return nullptr;
  }
  // The sheet the user saved for the destination, else the queue's own.
  Media media = queue_media.value_or(Media{});
  if (const char* saved = cupsGetOption(CUPS_MEDIA, found->num_options, found->options);
      drawn && saved != nullptr) {
    if (const std::optional<Media> chosen =
            named_media(http.get(), found.get(), info.get(), saved)) {
      media = *chosen;
    }
  }
  // The user's saved options, as the spooler's own client applies them;
  // no banner page of the queue's own: the sheets hold the stream alone.
  // Drawn sheets go as upright pages without the options they were drawn
  // by: the spooler turns a page wider than its paper to fit it, and no more.
  std::vector<cups_option_t> options = {
      {const_cast<char*>("job-sheets"), const_cast<char*>("none")}};
  if (drawn) {
    options.push_back({const_cast<char*>("orientation-requested"), const_cast<char*>("3")});
  }
  for (int i = 0; i < found->num_options; ++i) {
    const std::string_view name = found->options[i].name;
    if (name != "job-sheets" && !(drawn && shapes_the_sheet(name))) {
      options.push_back(found->options[i]);
    }
  }
  const SheetOptions sheet_options = saved_sheet_options(*found);
  const std::string job_title(title);
  // The options stay the destination's own: it outlives the job's start.
  auto document =
      std::make_unique<SpoolerDocument>(std::move(http), std::move(found), std::move(info), label);
  if (!drawn) {
    document->start(job_title, format, options);
    return std::make_unique<RawJob>(std::move(document));
  }
  // The font is found, and the grid laid on the sheet, before the job is
  // made: what cannot be drawn leaves nothing to withdraw.
  auto pdf = std::make_unique<PdfDocument>(std::move(document));
  std::string drawing_failure;
  std::unique_ptr<PdfSheets> sheets =
      open_pdf_sheets(media, sheet_options, job_title, pdf->document(), drawing_failure);
  if (sheets == nullptr) {
    failure = {label + ": " + drawing_failure};
    return nullptr;
  }
  pdf->draw_with(std::move(sheets));
  // The job is made when the first sheet is drawn: the file is read through
  // for its characters before that, for as long as a slow pipe takes.
  pdf->document().start(job_title, format, options);
  return std::make_unique<DrawnPrinter>(std::move(pdf));
}
