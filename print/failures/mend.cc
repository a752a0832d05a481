#include "mend.h"

std::string mend_text(Mend mend, std::string_view name) {
  const std::string program(name);
  switch (mend) {
    case Mend::none:
      return "";
    case Mend::usage:
      return "name one file to print: " + program + " FILE; " + program + " --help tells more";
    case Mend::spooler:
      return "install the print spooler (Debian: apt-get install cups) and start it, or print to "
             "a device or into a file: PRN=/dev/usb/lp0 " +
             program + " FILE";
    case Mend::destination:
      return "lpstat -p -d lists the destinations and the default (lpadmin adds one); choose one "
             "with LPDEST=NAME or PRINTER=NAME, or for good with lpoptions -d NAME";
    case Mend::server_name:
      return "check the spooler's host name in CUPS_SERVER (or ServerName in ~/.cups/client.conf), "
             "or leave it unset for this machine's own spooler";
    case Mend::capture_file:
      return "PRN names no device or file that is there, and none is made: to capture the stream "
             "in a file, make it first with : > FILE";
    case Mend::device:
      return "name the printer's device, or a file to capture the stream in (made first with "
             ": > FILE), in PRN: PRN=FILE " +
             program + " FILE";
    case Mend::windows_printer:
      return "Settings > Bluetooth & devices > Printers & scanners lists the printers (PowerShell: "
             "Get-Printer); name one with set PRINTER=NAME";
    case Mend::windows_default:
      return "choose a default printer in Settings > Bluetooth & devices > Printers & scanners "
             "(with \"Let Windows manage my default printer\" off: the printer, Set as default), "
             "or name one with set PRINTER=NAME";
    case Mend::windows_capture_file:
      return "PRN names no device or file that is there, and none is made: to capture the stream "
             "in a file, make it first with type nul > FILE";
  }
  return "";
}
