// Text outputs of the current spot diagram: its rays one line each, and its own data.
#pragma once

int spot_display_command();     // slot 203: command 780
int spot_data_table_command();  // slot 213: command 791
