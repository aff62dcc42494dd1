// The rim a surface is drawn and made with: the drawings, the element drawings, the solid
// models and the CAD files show one rim for each surface. The lens data itself (its listings,
// its sheet, pickups, solves, the fixing of a solved aperture) keeps the set-up's AP: a part
// drawn or made must hold the real beam, which on a tilted or strongly curved surface reaches
// beyond the paraxial rays.
#pragma once

#include <string>

// Surface s's aperture radius: its own, or for a solved aperture the real beam's footprint on
// it where that reaches farther.
double beam_aperture(int s);
// A setup ran: the footprints are traced again at the next read when the lens differs from
// the one they were traced on. The lens setup calls it.
void forget_beam_apertures();
// The lens as text that differs whenever the lens does (empty when it cannot be told): the
// lens files, which lie above, set it at start-up. Without it every setup forgets the
// footprints.
void set_lens_text_routine(std::string (*text)());
