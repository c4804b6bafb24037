#pragma once

// `glimra doctor`: proves that the settings load and the rows compute, then describes the set-up
// in four lines for support questions.

#include <expected>
#include <filesystem>
#include <string>

#include "system/environment.h"

namespace glimra {

// The four lines, or the first failure's message with nothing written.
std::expected<std::string, std::string> doctor_report(const std::filesystem::path& path,
                                                      const Environment& environment);

std::expected<void, std::string> doctor(const std::filesystem::path& path,
                                        const Environment& environment);

}  // namespace glimra
