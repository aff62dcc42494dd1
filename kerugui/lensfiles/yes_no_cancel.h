#pragma once
// A Yes/No/Cancel question by message number: 0 yes, 1 no, status_cancelled cancel. A question whose
// "yes" loses data is cancelled when no one is there to answer it.
int ask_yes_no_cancel(int message, bool yes_loses_data);
