#pragma once

namespace korvan::os {

// Which system the program was built for, for the few names that differ (a shared library's
// file name); everything else that differs lives behind this layer's functions.
#if defined(_WIN32)
inline constexpr bool onWindows = true;
#else
inline constexpr bool onWindows = false;
#endif

} // namespace korvan::os
