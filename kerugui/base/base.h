// The base of the program as the subsystems above it see it: the column layouts of listings,
// the program-state flags, the folders and identity of the program, the report sink and the
// formatting of message texts, the start-up tip, the status codes, the reading of files a
// user names, the bytes of typed texts and the window slots. The one header of base that the
// other subsystems include.
#pragma once

#include "base/column_layout.h"
#include "base/message_format.h"
#include "base/program_flags.h"
#include "base/program_folders.h"
#include "base/program_identity.h"
#include "base/report_sink.h"
#include "base/rounded_count.h"
#include "base/shown_number.h"
#include "base/start_tip.h"
#include "base/status_codes.h"
#include "base/text_bytes.h"
#include "base/user_files.h"
#include "base/window_slots.h"
