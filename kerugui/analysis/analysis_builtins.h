// Installs the spot-diagram built-ins in the run time's slot table, and the spot store's
// resize in the lens database's services.
#pragma once

void register_analysis_builtins();
