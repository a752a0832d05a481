#ifndef PRINT_DEVICE_H_
#define PRINT_DEVICE_H_

#include <memory>
#include <string>
#include <vector>

#include "mend.h"
#include "printer.h"
#include "system_handle.h"

// A printer device, or any path named as one, written without a buffer:
// each write goes straight through.
class DevicePrinter : public Printer {
 public:
  ~DevicePrinter() override;
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  // Opens `path` for writing; never creates it. On failure, null and
  // `failure` says why, and what to do about a path that is not there.
  static std::unique_ptr<DevicePrinter> open(const std::string& path, PrinterFailure& failure);

  bool write(const unsigned char* bytes, std::size_t count) override;
  bool finish() override;
  // What reached a device is on paper already: there is nothing to take back.
  void cancel() override {}
  std::string failure() const override { return failure_; }

 private:
  DevicePrinter(std::string path, SystemHandle handle) : path_(std::move(path)), handle_(handle) {}
  void fail(int error);

  std::string path_;
  SystemHandle handle_;
  std::string failure_;
};

// The devices tried, in order, when no variable names a printer.
const std::vector<std::string>& usual_devices();

// Whether anything is at `path`. Most machines have no printer device at
// all: a usual device that is not there is no failure worth a line, while
// one that is there and fails is.
bool device_present(const std::string& path);

// What to do about a path named as the printer that is not there: a
// capture file is made first, as this system's shell makes one.
Mend missing_device_mend();

#endif  // PRINT_DEVICE_H_
