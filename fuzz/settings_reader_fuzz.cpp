// The settings reader on any text: it must give a value or a message, never crash, and a value it
// gives must survive the writer: encoding it and reading the text back yields an equal value, and
// that text encodes to itself. Whatever the quick reader of plain files takes, it reads exactly
// as the full reader does.

#include "fuzz_support.h"
#include "glimra/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimra;
  const std::string_view text = fuzz::as_text(data, size);
  if (const auto quick = decode_plain_settings(text)) {
    const DecodedSettingsText full = decode_settings_in_full(text, "config.json");
    fuzz::require(quick->settings == full.settings, "both readers read the same settings");
    fuzz::require(quick->facts.has_awareness == full.facts.has_awareness &&
                      quick->facts.has_legacy_content == full.facts.has_legacy_content,
                  "both readers find the same facts");
  }
  const SettingsTextFacts facts = inspect_settings_text(text);
  const auto decoded = decode_settings(text, "config.json");
  if (!decoded) {
    fuzz::require(!decoded.error().empty(), "a refusal has a message");
    return 0;
  }
  (void)facts;

  const std::string encoded = encode_settings(*decoded);
  const auto again = decode_settings(encoded, "config.json");
  fuzz::require(again.has_value(), "the writer's text reads back");
  fuzz::require(*again == *decoded, "the value survives writing and reading");
  fuzz::require(encode_settings(*again) == encoded, "the written text is stable");
  const SettingsTextFacts written = inspect_settings_text(encoded);
  fuzz::require(written.has_awareness && !written.has_legacy_content,
                "the writer's text is current");
  return 0;
}
