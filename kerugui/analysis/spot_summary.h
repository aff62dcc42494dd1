// One front end for the wavefront focus reports and the Zernike fits: it rewrites its
// arguments into those of the specific command, records that command and runs it.
#pragma once

int spot_summary_command();  // slot 212: command 375, recorded as 778, 779, 785 or 786

// Sources of the choice lists of the spot commands' arguments: the reports of the summary
// and the focus references, each offering its item of value 1 first (slots 73 and 62), and
// the focus kinds of the spot report, of which an afocal system has only the first (slot 74).
int fill_choice_lists_799_800();
int fill_choice_lists_411_412();
int fill_choice_list_806();
