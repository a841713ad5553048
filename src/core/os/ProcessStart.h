#pragma once

namespace korvan::os {

// Milliseconds since the system started this process (before the dynamic loader ran); -1
// when the system does not say.
[[nodiscard]] long long millisecondsSinceProcessStart();

} // namespace korvan::os
