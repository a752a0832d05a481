#include "device.h"

#include "message_text.h"
#include "open_for_writing.h"
#include "write_all.h"

std::unique_ptr<DevicePrinter> DevicePrinter::open(const std::string& path,
                                                   PrinterFailure& failure) {
  // A regular file takes each job at its end; a FIFO with no reader is no
  // printer, rather than a wait without end.
  const OpenedFile opened = open_for_writing(path, WriteMode::append);
  if (!opened.handle.is_open()) {
    failure = {describe(path, opened.error),
               device_present(path) ? Mend::none : missing_device_mend()};
    return nullptr;
  }
  return std::unique_ptr<DevicePrinter>(new DevicePrinter(path, opened.handle));
}

DevicePrinter::~DevicePrinter() {
  if (handle_.is_open()) close_handle(handle_);
}

void DevicePrinter::fail(int error) { failure_ = describe(path_, error); }

bool DevicePrinter::write(const unsigned char* bytes, std::size_t count) {
  const int error = write_all(handle_, bytes, count);
  if (error == 0) return true;
  fail(error);
  return false;
}

bool DevicePrinter::finish() {
  // Every byte has been written through; closing can still report a failure.
  const SystemHandle handle = handle_;
  handle_ = SystemHandle{};
  const int error = close_handle(handle);
  if (error == 0) return true;
  fail(error);
  return false;
}
