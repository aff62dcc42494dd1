#pragma once
// kerusvc's dialogs, built from the templates of the language resource library.
#include "Platform/Dialog.h"

class QProgressBar;

// The template of dialog id; throws std::runtime_error when the library has none.
// Progress bars are left out: AddProgressBar puts them into the dialog.
platform::DialogTemplate DialogTemplateFromResource(int id);

// The progress bar of dialog id's template with control id barId, made inside dialog.
QProgressBar* AddProgressBar(platform::Window dialog, int id, int barId);
