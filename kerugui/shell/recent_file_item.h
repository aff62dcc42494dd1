#pragma once
// The File menu's item of a recent lens. Its name comes from the settings file, which another
// program or a damaged disk may have written, and must show as the plain text it is.

#include <string>
#include <string_view>

// "&<slot + 1> " and the name: a byte that is no printable character shows as \xNN (a tab
// would begin the item's shortcut text, a line end or an escape would break the item), '&'
// shows as itself instead of marking the item's key, and a name too long for a menu gives
// way from its start behind "...", at a folder boundary where one is left, so that the
// file's own name shows.
std::string recent_file_item_text(int slot, std::string_view file_name);
