#pragma once
// The update-check library's entry points as the shell calls them. The library installs
// its own functions here; until it does, the stand-ins let start-up go on without it.

struct update_service_table {
  // Loads the language resources; 0 when they cannot be had (the library said why).
  int (*load_resources)();
  void (*initialize)(int (*get_check_on_startup)(), void (*set_check_on_startup)(int on));
  // Runs once before the first pass of the main loop.
  void (*startup_check)();
};

extern update_service_table update_services;
void reset_update_services();
