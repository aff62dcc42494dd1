// One front end for the wavefront focus reports and the Zernike fits: it rewrites its
// arguments into those of the specific command, records that command and runs it.
#pragma once

int spot_summary_command();  // slot 212: command 375, recorded as 778, 779, 785 or 786
