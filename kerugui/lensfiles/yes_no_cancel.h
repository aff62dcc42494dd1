#pragma once
// A Yes/No/Cancel question by message number: 0 yes, 1 no, status_cancelled cancel. With no one
// there to answer it, a question whose "yes" loses data is cancelled, one whose "yes"
// writes over a file is answered No, and one whose "no" drops the user's changes (the save
// question before another lens takes the place of a changed one) is cancelled.

#include <string>

enum class yes_effect { loses_data, writes_file, no_loses_data };

// The message's text takes subject for its "%s", when it has one.
int ask_yes_no_cancel(int message, yes_effect effect, const std::string& subject = {});
// The same question with Yes and No alone: true for Yes.
bool ask_yes_no(int message, yes_effect effect, const std::string& subject = {});
