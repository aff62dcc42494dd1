// The aperture a surface is listed, drawn and made with, one value for every reader so that
// the lens listings, the lens sheet, the drawings, the element drawings and the solid models
// show one rim for each surface.
#pragma once

// Surface s's aperture radius: its own, or for a solved aperture the real beam's footprint on
// it where that reaches farther.
double beam_aperture(int s);
// The footprints are out of date: the lens setup calls it.
void forget_beam_apertures();
