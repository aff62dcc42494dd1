// Whether the command that runs was typed by the user, as opposed to run by a procedure, a
// script or a lens file: what asks before it deletes or writes over a file asks a user, and
// a procedure that deletes or writes has asked in its own way.
#pragma once

#include <string>

// A typed line runs as one string at the top level (or one level below a typed `execute`);
// lens files, procedures and scripts run their commands deeper, also when a typed `execute`
// starts them (`execute "scp ..."`).
bool typed_by_user();

// While one lives, the text that a typed `execute` runs counts as typed too.
class typed_execute {
 public:
  typed_execute();
  ~typed_execute();
  typed_execute(const typed_execute&) = delete;
  typed_execute& operator=(const typed_execute&) = delete;

 private:
  int nesting_;
  int calls_;
};

// A command the user typed, about to write a file of a name they gave where a plain file is
// already, asks "<path> exists. Replace it?" first: true when the file is kept (No, or no one
// there to answer). A procedure, a script or a lens file writes where it was written to.
bool typed_replace_declined(const std::string& path);
