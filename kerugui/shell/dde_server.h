#pragma once
// The program's answer to requests of the user's other programs over its local socket
// (Platform/LocalServer.h). Nothing listens until the user starts it (`dde_server On`).
// Topic "Lens": execute string [Run(line)] runs a command line as if typed, the item
// "LensFile" gives the current lens file, "Title" the lens title, which a poke sets (and
// programs advising it are sent); PRINT text is printed in the current output window.

#include <cstdint>

// The command: argument 1 starts, 0 stops. 0 or status_prepared with the message prepared.
int dde_server_command();
// The frame's handling of a print request; false for any other message.
bool handle_print_request(std::uint32_t code, std::intptr_t text);
void stop_dde_server();
