#include <windows.h>

#include "glimra/wide_text.h"
#include "system/environment.h"

namespace glimra {

// Read wide and handed on as UTF-8: the narrow copy of the environment is in the system's code
// page, which loses every letter it cannot show (C:\Users\Zoë).
Environment process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const std::wstring wide_name = widen(name);
    std::wstring value(64, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string{};
      }
      if (length < value.size()) {
        value.resize(length);
        return narrow(value);
      }
      value.resize(length);  // the size asked for, with its terminating null
    }
  };
}

}  // namespace glimra
