// Questions whose OK loses data: a delete, an overwrite, a discard. Asked with no one to
// answer them (a headless run with no scripted answer), they take the safe answer, Cancel.
#pragma once

#include "base/base.h"

// Asks as msg_confirm does: 0 for OK, -9999 for Cancel.
int msg_confirm_loss(int n, message_args args = {});

// The shell's box for such a question; true for OK. Without it msg_confirm's box asks.
extern bool (*confirm_loss_box)(const char* text);
