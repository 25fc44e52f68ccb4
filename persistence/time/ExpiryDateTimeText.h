#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "persistence/time/DateTime.h"

namespace VeltoEngine::ExpiryDateTimeText {

// The stored text of a timed event's expiry: UTC to whole seconds, marked as
// such, "2023-07-04T18:05:09Z". A device's time zone or language never
// changes what it means.
std::string Format(const DateTime& utc);

// Reads the form above as UTC. Older stores hold the expiry as local time
// in the device's culture form, month first: "07/04/2023 18:05:09" or
// "7/4/2023 6:05:09 PM"; those read as local time with the given offset from
// UTC. The result is UTC; nothing when the text is neither.
std::optional<DateTime> Parse(std::string_view text, int utcOffsetMinutes);

}  // namespace VeltoEngine::ExpiryDateTimeText
