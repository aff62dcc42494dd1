// Surface groups as the surface records mark them: a group's members carry its kind, and
// their roles mark the first and the last.
#pragma once

enum group_member_role : int { role_first = 1, role_inner = 2, role_last = 3 };

// Whether surface s (0 .. image surface) belongs to a group.
bool surface_in_group(int s);
// The first and the last member of the group surface s belongs to; 0 when s is in none.
int group_start_surface(int surface);
int group_end_surface(int surface);
