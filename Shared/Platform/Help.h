// The help viewer: one window showing HTML topics of the program's help folder ("hlp"
// beside the public data). A topic is opened by its file name or by a context number; the
// folder's "contexts.txt" maps numbers to files, one "<number> <file>" per line.
#pragma once

#include "Platform/Messages.h"

#include <string>

namespace platform {

void set_help_folder(const std::string& folder);
std::string help_folder();

// Each shows the viewer with the topic and returns false (showing nothing new) when the
// topic's file does not exist in the folder or the number is not mapped. A topic is a path
// inside the folder ("cmda/aperture.htm"), optionally with "#" and an anchor; names that
// would leave the folder are refused. The contents are the folder's "index.html". Opened
// while a modal dialog waits, the viewer takes input beside it and stays open after it; a
// viewer not yet shown opens beside the window it is asked from (when given), on the screen.
bool show_help_topic(const std::string& topic, Window asked_from = no_window);
bool show_help_context(int context);
bool show_help_contents();

// Without showing anything: whether a topic's file exists in the folder, and the file a
// context number maps to (empty when none).
bool help_topic_exists(const std::string& topic);
std::string help_context_file(int context);

// The file the viewer shows (empty before the first topic) and its title.
std::string help_viewer_file();
std::string help_viewer_title();
bool is_help_viewer_shown();
void close_help_viewer();

}  // namespace platform
