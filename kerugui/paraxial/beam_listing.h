// The Gaussian beam of the beam sheet listed surface by surface through the lens.
#pragma once

// 0, or -10 when the paraxial arrays cannot be had.
int beam_listing();
