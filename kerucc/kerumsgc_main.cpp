#include "message_source.h"

int main(int argc, char** argv) { return run_message_source_build(argc, argv); }
