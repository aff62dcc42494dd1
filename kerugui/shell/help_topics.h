#pragma once
// Help requests of the run time, the sheets and the command area: which page of the help
// folder ("hlp" in the public folder) a request names, and opening it in the help viewer.
// Headless nobody could read the viewer: the page is named on the terminal instead.

#include <string>

#include "Platform/Messages.h"
#include "ccl/ccl.h"

// What a request comes to: a page of the help folder, nothing to show (status 0), or a
// request that cannot be served (status -100).
struct help_target {
  enum class kind { page, nothing, failed };
  kind outcome = kind::nothing;
  std::string page;
};

// The page a help-topic message names: a text that holds ".htm" is the page itself; any
// other text is a title, whose page is "topics/" with the title in lower case, runs of
// other characters than letters and digits as "_", and ".htm".
std::string message_help_page(const std::string& text);

// Kinds: 0 the contents, 1 a context number, 2 none, 3 the command numbered value, 4 the
// page of message -value, 5 the command named by the current call's first argument (nothing
// when no command has that name), 6 that argument taken as the name; any other: nothing.
help_target resolve_help_request(int kind, int value);
// Opens what the request names: 0, or -100 when it names a page the folder does not hold.
int show_help_topic(int kind, int value);

// The Help button of the command area and the F1 key: the page of the command named in the
// command line; else the open spreadsheet's topic; else the contents.
void command_area_help();
// F1 without modifiers runs command_area_help; true when the key was taken.
bool route_help_key(const platform::Message& m);

// Points the help viewer at the public folder's help and serves the run time's requests.
void install_help();
