// The distance beyond which the optics counts a point as infinitely far: an object whose
// thickness exceeds it lies at infinity, and so does an image that would lie farther.
#pragma once

constexpr double infinite_object = 9.9e7;
