#pragma once
// Puts every piece of the glass code back to its state at program start: no catalogs
// loaded, no glass table, the initial model-glass reference values, an empty output log.
void reset_glass_subsystem();
