#pragma once
// The lens database's built-ins, installed into the command language's slot table at
// start-up.

// Preferences: slots 87 (set), 88 (graphics group), 90 (show), 91-93 (read), 104 and 105
// (status-bar fields).
void register_preference_builtins();
// Slots 178 (catalog listing and lookup), 180 and 181 (editing the private catalog).
void register_glass_builtins();
