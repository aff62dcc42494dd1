// The layer's own: the application's style makes its standard icons at their first use.
#pragma once

namespace platform::detail {

// Once, as the application starts and before any widget is made.
void defer_standard_icons();

}  // namespace platform::detail
