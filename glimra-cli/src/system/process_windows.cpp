#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <vector>
#include <memory>
#include <mutex>
#include <thread>

#include "glimra/utf8_path.h"
#include "glimra/wide_text.h"
#include "system/process.h"
#include "system/windows_command_line.h"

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

// Without `handles` the child shares glimra's console and inherits nothing.
std::expected<std::unique_ptr<StartedProcess>, std::string> start_process(
    const ProcessCommand& command, const ChildHandles* handles, DWORD flags) {
  std::wstring line = widen(windows_command_line(command.program, command.arguments));
  // Without search_path the program is that file; with it, a bare name is looked up the
  // system's way (the program's folder, the system folders, then PATH, with ".exe" added).
  const std::filesystem::path program = utf8_path(command.program);
  const wchar_t* application = command.search_path ? nullptr : program.c_str();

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
