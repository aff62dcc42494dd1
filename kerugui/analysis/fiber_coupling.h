// Coupling of the light focused from the current object point into the fundamental mode of
// a fiber whose face lies on the image surface.
#pragma once

constexpr int msg_fiber_afocal = -2575, msg_fiber_kind = -2576;

constexpr int command_fiber_coupling = 796;

int fiber_coupling_command();    // slot 217: command 796
int fiber_coupling_command_2();  // slot 218: the 12-argument form, recorded as command 796
