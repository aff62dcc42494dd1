#pragma once
// A Yes/No/Cancel question by message number: 0 yes, 1 no, status_cancelled cancel. With no one
// there to answer it, a question whose "yes" loses data is cancelled, and one whose "yes"
// writes over a file is answered No.

enum class yes_effect { loses_data, writes_file };

int ask_yes_no_cancel(int message, yes_effect effect);
