#include "definition_build.h"

int main(int argc, char** argv) { return run_ccl_tool(argc, argv); }
