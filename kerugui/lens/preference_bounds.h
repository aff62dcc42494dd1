// The values a numeric preference may take: the program must be able to start with each of
// them and work on. The one source for both places a value comes in: a typed setting, which is
// refused outside, and the INI file at start, where the default takes its place.
#pragma once

#include <string>

// Whether value lies within the preference's bounds (always, for one without).
bool pref_value_allowed(int index, double value);

// Refuses value for the preference shown as name when it lies outside: the message is
// prepared and status_prepared returned; 0 when the value is allowed.
int refuse_pref_value(int index, const std::string& name, double value);
