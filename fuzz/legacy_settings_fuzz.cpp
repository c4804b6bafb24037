// The one-time copy of an earlier edition's settings file on any text (it once aborted on a
// deeply nested file): nothing or a text, never a crash, and a text it gives is JSON that the
// conversion leaves as it is, with no "system" accent left in it.

#include "fuzz_support.h"
#include "system/legacy_settings.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  const auto converted = convert_legacy_settings_text(fuzz::as_text(data, size));
  if (!converted) return 0;
  fuzz::require(!converted->ends_with('\n'), "no final line feed");
  const auto again = convert_legacy_settings_text(*converted);
  fuzz::require(again.has_value(), "the copy's text converts again");
  fuzz::require(*again == *converted, "the copy's text is already converted");
  const auto document = nlohmann::json::parse(*converted, nullptr, /*allow_exceptions=*/false);
  fuzz::require(!document.is_discarded(), "the copy's text is JSON");
  const auto* accent = document.is_object() && document.contains("macOS") &&
                               document["macOS"].is_object() && document["macOS"].contains("accent")
                           ? &document["macOS"]["accent"]
                           : nullptr;
  fuzz::require(accent == nullptr || *accent != "system", "no system accent is copied");
  return 0;
}
