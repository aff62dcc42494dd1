#pragma once
// What a language resource library holds: numbered strings and dialog templates, as plain
// data behind one C entry point, so that a library built by any compiler can be read.
// Texts are UTF-8. Dialog positions are in dialog units (Platform/Dialog.h).

extern "C" {

enum QevResourceControlKind {
  qev_control_static = 0,
  qev_control_button = 1,
  qev_control_default_button = 2,
  qev_control_check_box = 3,
  qev_control_progress_bar = 4,
};

struct QevResourceString {
  int id;
  const char* text;
};

struct QevResourceControl {
  int kind;  // a QevResourceControlKind
  int id;
  const char* text;
  int left, top, width, height;
};

struct QevResourceDialog {
  int id;
  const char* title;
  int width, height;
  const QevResourceControl* controls;
  int control_count;
};

struct QevResourceTable {
  int format;  // qev_resource_format
  const QevResourceString* strings;
  int string_count;
  const QevResourceDialog* dialogs;
  int dialog_count;
};

enum { qev_resource_format = 1 };

// The entry point every language resource library exports.
typedef const QevResourceTable* (*QevResourceTableFunction)(void);
#define QEV_RESOURCE_TABLE_ENTRY "QevGetResourceTable"
}
