#include "shell/update_services.h"

namespace {

int stand_in_load_resources() { return 1; }
void stand_in_initialize(int (*)(), void (*)(int)) {}
void stand_in_startup_check() {}

constexpr update_service_table stand_ins = {stand_in_load_resources, stand_in_initialize, stand_in_startup_check};

}  // namespace

update_service_table update_services = stand_ins;

void reset_update_services() { update_services = stand_ins; }
