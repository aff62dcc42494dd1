#include "compile_run.h"

int main(int argc, char** argv) { return run_message_compiler(argc, argv); }
