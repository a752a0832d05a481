#include "run_tool.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

extern char** environ;

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tool-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the path is taken from the pattern
  // only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have left a folder without write permission.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // is_directory() follows links, so without the second check a link to a folder would change
    // permissions outside this one. The iterator enters a folder only when it moves on, after the
    // permissions are added.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

// The factors multiply: 20 and 1.5 give 30. One of 0.5, or text that is no number (strtod gives
// 0), counts as 1.
double time_scale() {
  double scale = 1;
  for (const char* name : {"TOOL_SLOWDOWN", "TEST_TIME_SCALE"}) {
    const char* value = std::getenv(name);
    // A factor below 1 would shorten the limits the cases were written with.
    if (value != nullptr) scale *= std::max(1.0, std::strtod(value, nullptr));
  }
  return scale;
}

std::vector<std::string> tool_command(const std::string& program) {
  std::vector<std::string> words;
  // Split at white space with no regard to quotes: "valgrind -q" puts two words before the
  // program.
  if (const char* wrapper = std::getenv("TOOL_WRAPPER"); wrapper != nullptr) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(program);
  return words;
}

std::vector<std::string> tool_environment(const std::vector<std::string>& changes) {
  // A bare NAME has no '=', so find() gives npos and the whole entry is the name.
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.push_back(*variable);
  }
  // In order, so that a later change of a name wins over an earlier one.
  for (const std::string& change : changes) {
    std::erase_if(environment,
                  [&](const std::string& entry) { return name_of(entry) == name_of(change); });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

StartedTool::StartedTool(const std::string& program, const ToolRun& run)
    : capture_output_(run.output_path.empty()) {
  const bool drop_privileges = run.unprivileged && geteuid() == 0;
  // The unprivileged user may not reach the checkout (a clone inside a 0700
  // folder), so it runs a copy of the program from a folder anyone can enter.
  std::string program_path = program;
  if (drop_privileges) {
    namespace fs = std::filesystem;
    constexpr fs::perms anyone_runs = fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec;
    reachable_.emplace();
    const fs::path copy = reachable_->path() / fs::path(program).filename();
    fs::copy_file(program, copy);
    fs::permissions(copy, anyone_runs);
    fs::permissions(reachable_->path(), anyone_runs);
    program_path = copy.string();
  }
  const std::string input_path =
      run.input_path.empty() ? (io_.path() / "stdin").string() : run.input_path;
  output_path_ = capture_output_ ? (io_.path() / "stdout").string() : run.output_path;
  error_path_ = io_.path() / "stderr";
  if (run.input_path.empty()) write_file(input_path, run.input);

  std::vector<std::string> arguments = tool_command(program_path);
  arguments.insert(arguments.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = tool_environment(run.environment);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // Worked out before the fork: the child calls nothing that may allocate.
  const unsigned hang_limit = scaled_seconds(std::chrono::seconds(60));
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // A process group of its own, whose parent (this test) is outside it: a
    // case that stops the program then never leaves a stopped member in the
    // runner's group, which the kernel hangs up, with every test in it, when
    // that group is orphaned (a suite run in the background of a shell that
    // has gone).
    setpgid(0, 0);
    const int blocking = run.nonblocking ? O_NONBLOCK : 0;
    const int input = open(input_path.c_str(), O_RDONLY | blocking);
    const int output = open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | blocking, 0644);
    const int error = open(error_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || error < 0) _exit(126);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    for (const int fd : {input, output, error}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    if (run.close_input) close(STDIN_FILENO);
    if (run.close_output) close(STDOUT_FILENO);
    if (run.close_error) close(STDERR_FILENO);
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(126);
    if (drop_privileges) {
      if (setgroups(0, nullptr) != 0 || setgid(unprivileged_user) != 0 ||
          setuid(unprivileged_user) != 0) {
        _exit(126);
      }
    }
    if (run.file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(run.file_size_limit),
                         static_cast<rlim_t>(run.file_size_limit)};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    alarm(hang_limit);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

StartedTool::~StartedTool() {
  // After finish() child_ is -1 and nothing is killed. Otherwise the child is reaped here, before
  // the members' destructors remove its folders.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
}

ToolResult StartedTool::finish() {
  int wait_status = 0;
  rusage usage{};
  // wait4 gives this child's own resource usage; a wait interrupted by a signal is taken up again.
  while (wait4(child_, &wait_status, 0, &usage) < 0) {
  }
  child_ = -1;
  ToolResult result;
  result.out = capture_output_ ? read_file(output_path_) : "";
  result.err = read_file(error_path_);
  result.peak_memory_kb = usage.ru_maxrss;
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else {
    result.status = -1;
    result.signal = WTERMSIG(wait_status);
  }
  return result;
}

ToolResult run_tool(const std::string& program, const ToolRun& run) {
  return StartedTool(program, run).finish();
}
