#pragma once
// Open sheets show the lens as every command leaves it: the lens is noted before a command
// runs, and after it the level shown, when the command changed the lens under it and no
// level was opened or came back meanwhile (an optimization, a typed surface line, a menu's
// command), is printed anew, its cursor kept.

void note_levels_before_command();
void show_levels_after_command();
