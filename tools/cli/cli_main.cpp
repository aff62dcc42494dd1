#include "list_build.h"

int main(int argc, char** argv) { return run_cli_tool(argc, argv); }
