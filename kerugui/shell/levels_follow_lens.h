#pragma once
// Open sheets show the lens as every command leaves it: the lens is noted before a command
// runs, and after it the level shown, when the command changed the lens under it and no
// level was printed meanwhile (an optimization typed beside it or chosen from the menu), is
// printed anew, its cursor and view kept.

void note_levels_before_command();
void show_levels_after_command();
