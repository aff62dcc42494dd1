#pragma once
// Installs every built-in of the program into the run time's slot table. Each subsystem
// adds its registration to the one list in builtin_install.cpp.
void install_builtins();
