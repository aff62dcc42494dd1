// Questions whose OK loses data: a delete, an overwrite, a discard. They reach the report
// sink's loss_question, which takes the safe answer, Cancel, when no one is there to answer.
#pragma once

#include "base/base.h"

// Asks as msg_confirm does: 0 for OK, status_cancelled for Cancel.
int msg_confirm_loss(int n, message_args args = {});
