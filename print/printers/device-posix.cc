#include "device.h"

#include <sys/stat.h>

#include <cerrno>

bool device_present(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

Mend missing_device_mend() { return Mend::capture_file; }

const std::vector<std::string>& usual_devices() {
  static const std::vector<std::string> devices = {"/dev/usb/lp0", "/dev/lp0"};
  return devices;
}
