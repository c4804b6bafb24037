#pragma once

// `glimra status --i3bar`: the status line protocol of i3bar and swaybar. A header, then an
// endless JSON array with one array of blocks per update: a block per visible row and one for the
// event in progress, coloured by how far each has run as the Waybar style colours its classes,
// and one for the next event once it is near.

#include <chrono>
#include <string>
#include <string_view>

#include "commands/line_changes.h"
#include "commands/status_inputs.h"

namespace glimra {

// Written once, before the first update.
inline constexpr std::string_view kI3barOpening = "{\"version\":1}\n[\n";
// Written before every update after the first, so that the array stays well formed.
inline constexpr std::string_view kI3barBetween = ",";

// One update: the array of blocks and a line feed.
std::string render_i3bar_blocks(const StatusInputs& inputs);
// The update shown instead when the settings do not load: one block with the message.
std::string render_i3bar_error(std::string_view message);
// The next event's block is urgent from this long before it starts.
inline constexpr std::chrono::minutes kI3barUrgentLead{5};

// The blocks show each row and the event as a whole number, which the colours turn on too, and
// the next event's block from its lead on, counting down.
ShownParts i3bar_shown_parts(const StatusInputs& inputs);

}  // namespace glimra
