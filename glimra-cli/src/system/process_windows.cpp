#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "glimra/wide_text.h"
#include "system/process.h"
#include "system/windows_batch_line.h"
#include "system/windows_command_line.h"
#include "system/windows_program_search.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

std::string last_error_text() { return windows_error_text(::GetLastError()); }

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// The null device, opened so that a child may inherit it.
HANDLE open_null_device(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

// The standard handles a child starts with; only these are handed down, so that no other
// child's pipe end stays open in it (its reader would never see the end of the output).
struct ChildHandles {
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

struct StartedProcess {
  OwnedHandle process;
  OwnedHandle thread;
};

std::optional<std::wstring> variable(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::string system_folder() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return narrow({folder, length < MAX_PATH ? length : 0});
}

std::string windows_folder() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
  return narrow({folder, length < MAX_PATH ? length : 0});
}

// Where CreateProcessW looks for a bare name, in its order: the folder of this program, the
// current folder (unless NoDefaultCurrentDirectoryInExePath says not to), the system folders,
// then PATH.
std::vector<std::string> program_folders(const std::string& name) {
  std::vector<std::string> folders;
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  if (!self.empty()) folders.push_back(narrow(self.substr(0, self.find_last_of(L'\\'))));
  if (::NeedCurrentDirectoryForExePathW(widen(name).c_str())) {
    std::wstring current(::GetCurrentDirectoryW(0, nullptr), L'\0');
    current.resize(::GetCurrentDirectoryW(current.size(), current.data()));
    folders.push_back(narrow(current));
  }
  const std::string system = system_folder();
  const std::string windows = windows_folder();
  folders.insert(folders.end(), {system, windows + "\\System", windows});
  for (std::string& entry : windows_path_entries(narrow(variable(L"PATH").value_or(L"")))) {
    folders.push_back(std::move(entry));
  }
  return folders;
}

bool is_file(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The command interpreter: ComSpec, else cmd.exe in the system folder.
std::string command_interpreter() {
  if (auto comspec = variable(L"ComSpec"); comspec && !comspec->empty()) return narrow(*comspec);
  return system_folder() + "\\cmd.exe";
}

// What CreateProcessW is given: the file to run (none: the system reads it from the line) and
// the command line.
struct Launch {
  std::optional<std::wstring> application;
  std::wstring line;
};

// Without search_path the program is that file. With it, a bare name is looked up as the
// console does, so that `code` finds `code.cmd`; a name with a folder, or one found nowhere, is
// left to the system, which adds ".exe" and reports a missing program in its own words. A batch
// file runs through the command interpreter, with its arguments made safe from it.
std::expected<Launch, std::string> launch_of(const ProcessCommand& command) {
  std::optional<std::string> file;
  if (!command.search_path) {
    file = command.program;
  } else if (!is_windows_path(command.program)) {
    file = find_windows_program(command.program, program_folders(command.program),
                                windows_program_extensions(variable(L"PATHEXT").transform(
                                    [](const std::wstring& value) { return narrow(value); })),
                                is_file);
  }
  const std::string& program = file.value_or(command.program);
  if (is_windows_batch_file(program)) {
    const std::string shell = command_interpreter();
    auto line = windows_batch_command_line(shell, program, command.arguments);
    if (!line) return std::unexpected(std::move(line.error()));
    return Launch{.application = widen(shell), .line = widen(*line)};
  }
  return Launch{.application = file.transform([](const std::string& path) { return widen(path); }),
                .line = widen(windows_command_line(program, command.arguments))};
}

// Without `handles` the child shares glimra's console and inherits nothing.
std::expected<std::unique_ptr<StartedProcess>, std::string> start_process(
    const ProcessCommand& command, const ChildHandles* handles, DWORD flags) {
  auto launch = launch_of(command);
  if (!launch) return std::unexpected(std::move(launch.error()));
  std::wstring& line = launch->line;
  const wchar_t* application = launch->application ? launch->application->c_str() : nullptr;

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  std::vector<HANDLE> inherited;
  if (handles != nullptr) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles->input;
    startup.StartupInfo.hStdOutput = handles->output;
    startup.StartupInfo.hStdError = handles->error;
    for (const HANDLE handle : {handles->input, handles->output, handles->error}) {
      if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
      if (std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) {
        inherited.push_back(handle);
      }
    }
  }
  SIZE_T attributes_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributes_size);
  std::vector<char> attributes_memory(attributes_size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_memory.data());
  const bool with_list =
      !inherited.empty() &&
      ::InitializeProcThreadAttributeList(attributes, 1, 0, &attributes_size) &&
      ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                  nullptr);
  if (with_list) {
    startup.lpAttributeList = attributes;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  PROCESS_INFORMATION information{};
  const BOOL created = ::CreateProcessW(application, line.data(), nullptr, nullptr,
                                        handles != nullptr ? TRUE : FALSE, flags, nullptr,
                                        nullptr, &startup.StartupInfo, &information);
  const DWORD error = ::GetLastError();
  if (with_list) ::DeleteProcThreadAttributeList(attributes);
  if (!created) return std::unexpected(windows_error_text(error));
  auto started = std::make_unique<StartedProcess>();
  started->process.reset(information.hProcess);
  started->thread.reset(information.hThread);
  return started;
}

ExitStatus exit_status_of(HANDLE process) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) return ExitStatus{};
  return ExitStatus{.code = static_cast<int>(code), .signal = std::nullopt};
}

// Output read on a thread of its own, so that the wait can watch the clock and the process.
struct OutputReader {
  HANDLE pipe;
  std::size_t limit;
  std::string output;
  bool past_limit = false;
  OwnedHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

  void run() {
    char buffer[16 * 1024];
    for (;;) {
      DWORD count = 0;
      if (!::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) || count == 0) break;
      if (output.size() + count > limit) {
        output.append(buffer, limit - output.size());
        past_limit = true;
        break;
      }
      output.append(buffer, count);
    }
    ::SetEvent(done.get());
  }
};

milliseconds since(ULONGLONG start) {
  return milliseconds{static_cast<long long>(::GetTickCount64() - start)};
}

DWORD wait_time(milliseconds left) {
  return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

}  // namespace

// Windows programs end with a code, and the codes of a crash are NTSTATUS values, which read
// best in hexadecimal.
std::string describe_exit_status(const ExitStatus& status) {
  if (!status.code) return "unknown exit status";
  const auto code = static_cast<std::uint32_t>(*status.code);
  if ((code & 0x8000'0000U) != 0) return fmt::format("exit code: {:#010x}", code);
  return fmt::format("exit code: {}", code);
}

std::expected<CapturedRun, std::string> run_capturing_output(const ProcessCommand& command,
                                                             const CaptureLimits& limits) {
  const ULONGLONG start = ::GetTickCount64();
  OwnedHandle null_device{open_null_device(GENERIC_READ | GENERIC_WRITE)};
  if (!null_device.valid()) return std::unexpected(last_error_text());
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) {
    return std::unexpected(last_error_text());
  }
  OwnedHandle reading{read_end};
  OwnedHandle writing{write_end};
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  // A job that ends the tool and everything it started, at a limit or when glimra goes.
  OwnedHandle job{::CreateJobObjectW(nullptr, nullptr)};
  if (!job.valid()) return std::unexpected(last_error_text());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job_limits{};
  job_limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &job_limits,
                            sizeof job_limits);

  const ChildHandles handles{null_device.get(), write_end, null_device.get()};
  auto started = start_process(command, &handles, CREATE_NO_WINDOW | CREATE_SUSPENDED);
  if (!started) return std::unexpected(started.error());
  StartedProcess& child = **started;
  ::AssignProcessToJobObject(job.get(), child.process.get());
  ::ResumeThread(child.thread.get());
  writing.reset();  // only the child holds the write end now

  auto reader = std::make_shared<OutputReader>();
  reader->pipe = read_end;
  reader->limit = limits.output_limit;
  std::thread reading_thread([reader] { reader->run(); });

  CapturedRun run;
  const HANDLE watched[] = {child.process.get(), reader->done.get()};
  const auto end_everything = [&] { ::TerminateJobObject(job.get(), 1); };
  bool exited = false;
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(exited ? 1 : 2, exited ? &watched[1] : watched,
                                                FALSE, wait_time(limits.time_limit - since(start)));
    if (woke == WAIT_TIMEOUT) {
      run.ending = RunEnding::PastTimeLimit;
      end_everything();
      break;
    }
    if (!exited && woke == WAIT_OBJECT_0) {
      exited = true;
      // A child left holding the output gets a short while to let it go.
      if (::WaitForSingleObject(reader->done.get(),
                                wait_time(limits.linger_after_exit)) == WAIT_TIMEOUT) {
        end_everything();
      }
      break;
    }
    // The reader is done: the output ended or went past the limit.
    if (reader->past_limit) {
      run.ending = RunEnding::PastOutputLimit;
      end_everything();
    }
    break;
  }
  ::WaitForSingleObject(child.process.get(), INFINITE);
  reading_thread.join();
  run.status = exit_status_of(child.process.get());
  if (run.ending == RunEnding::Exited && reader->past_limit) {
    run.ending = RunEnding::PastOutputLimit;
  }
  run.output = std::move(reader->output);
  return run;
}

std::expected<ExitStatus, std::string> run_in_foreground(const ProcessCommand& command) {
  auto started = start_process(command, nullptr, 0);
  if (!started) return std::unexpected(started.error());
  ::WaitForSingleObject((*started)->process.get(), INFINITE);
  return exit_status_of((*started)->process.get());
}

std::expected<void, std::string> start_detached(const ProcessCommand& command) {
  OwnedHandle null_device{open_null_device(GENERIC_WRITE)};
  if (!null_device.valid()) return std::unexpected(last_error_text());
  const ChildHandles handles{null_device.get(), null_device.get(), null_device.get()};
  auto started = start_process(command, &handles, CREATE_NO_WINDOW);
  if (!started) return std::unexpected(started.error());
  // Waited for off the calling thread, so that its handle is given back when it ends.
  std::thread([process = std::shared_ptr<StartedProcess>(std::move(*started))] {
    ::WaitForSingleObject(process->process.get(), INFINITE);
  }).detach();
  return {};
}

}  // namespace glimra
