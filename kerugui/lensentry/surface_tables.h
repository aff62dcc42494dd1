// Surface data typed row by row as lens files hold them: the surface's own transmission list
// (TN5), the two-point hologram, the spline table, and rows this program reads but does not use.
#pragma once

enum surface_table_command : int {
  cmd_tn5 = 881,
  cmd_tn5_continued = 882,
  cmd_hv1 = 883,
  cmd_hv2 = 884,
  cmd_hor = 885,
  cmd_hwv = 886,
  cmd_hx1 = 887,
  cmd_hz2 = 892,
  cmd_spl = 893,
  cmd_ss = 894,
  cmd_sh = 895,
  cmd_first_ignored = 896,
  cmd_last_ignored = 902,
};

int transmission_command(int command);
int hologram_command(int command);
int spline_command(int command);
// WIRS, IDN, SYMS, ILLUM and CALLBACK: reported and otherwise ignored.
int ignored_row_command(int command);
