// Texts copied into the command language's text items (glass name, surface note, system
// note, variable name), every copy cut to the item's capacity, and typed entry indexes.
#pragma once

// Copies text into the text item of the given code, cut to its capacity; a null text
// empties it. False when the code has no text storage.
bool set_item_text(int code, const char* text);

int glass_name_cmd();
int surface_note_cmd();
int system_note_cmd();
int variable_name_cmd();

// An index typed as one letter (A = 0, B = 1 ...; the letter is upper-cased in place) or
// as a decimal number (0 when the text holds none).
int parse_index_letter(char* text);
