#pragma once
// What the program does before it ends: 0 lets it end, non-zero keeps it running.
int app_exit_hook();
