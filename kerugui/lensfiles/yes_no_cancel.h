#pragma once
// A Yes/No/Cancel question by message number: 0 yes, 1 no, -9999 cancel.
int ask_yes_no_cancel(int message);
