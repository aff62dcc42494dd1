// Recording, playing and stepping movies. Recording and playing share one stream, so that
// playing during a recording ends the recording; stepping has a stream of its own. Program
// flag 8 is up while either keeps a movie open.

#include "graphics/movies.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Messages.h"
#include "Platform/SaveFile.h"
#include "Platform/UserFolder.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "graphics/movie_file.h"
#include "textout/textout.h"

namespace {

constexpr int message_start_playback = -178;
constexpr int message_stopped_at = -179;
constexpr int message_no_movie = -3841;
constexpr std::size_t record_line_limit = 47;
constexpr int bitmap_digits = 6;

struct movie_recording {
  std::FILE* stream = nullptr;
  // While a movie is written: its file, which replaces the old one when the stream closes.
  std::unique_ptr<platform::FileSave> save;
  int count = 0;
  std::string path;  // of the last attempt, for the reports
} recording;

struct movie_stepper {
  std::FILE* stream = nullptr;
  movie_frames frames;
  int current = -1;
  int window = 0;
  int width = 0;
  int height = 0;
  std::string path;
} stepper;

void close_stream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

// Closes the shared stream; a movie being written replaces its file now. False when that
// failed (the old file then stays).
// error, when given, takes the reason of a save that failed.
bool close_recording(int* error = nullptr) {
  bool saved = true;
  if (recording.save) {
    saved = recording.save->commit();
    if (!saved && error) *error = recording.save->error();
    recording.save.reset();
    recording.stream = nullptr;
  }
  close_stream(recording.stream);
  return saved;
}

// Flag 8 follows the open movies.
void update_movie_flag() {
  recording.stream || stepper.stream ? ccl_flag_set(flag_movie_open) : ccl_flag_clear(flag_movie_open);
}

// A movie lies in "bin/mov" of the private folder, then of the root folder; a name without
// '.' gets ".mov".
std::string movie_file_name(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".mov" : name;
}

// Null with refused set when there is none to read; a movie of the private folder that is no
// regular file is refused, not passed over for the public one.
std::FILE* open_movie(const std::string& name, std::string& path, int& refused) {
  for (const std::string& folder : {private_directory, public_directory}) {
    if (folder.empty()) continue;
    path = folder + "/bin/mov/" + movie_file_name(name);
    if (std::FILE* f = open_user_file(path, refused)) return f;
    if (refused == msg_not_regular_file) return nullptr;
  }
  // Named by itself: the last folder tried is the public one, which holds no movies.
  path = movie_file_name(name);
  refused = message_no_movie;
  return nullptr;
}

// Starts writing a movie as the shared stream, in the private folder's "bin/mov" (made
// when it is missing). Movies are the user's: the public folder ships with the program and
// takes none.
std::FILE* create_movie(const std::string& name) {
  close_recording();
  const std::string folder = private_directory + "/bin/mov";
  recording.path = folder + "/" + movie_file_name(name);
  if (std::string problem; !platform::writable_user_folder(folder, "movie folder", problem)) {
    show_box_printf("%s", problem.c_str());
    return nullptr;
  }
  recording.save = std::make_unique<platform::FileSave>(recording.path);
  if ((recording.stream = recording.save->stream())) return recording.stream;
  recording.save.reset();
  return nullptr;
}

// File failures come back as a prepared text naming the file; a write that failed says why
// (error, the system's error number).
int reported(int status, const std::string& path, int error) {
  if (status == message_no_movie) {
    msg_format(status, {path, private_directory + "/bin/mov"});
    return status_prepared;
  }
  if (status == msg_cannot_write_file) {
    msg_format(status, {path, write_failure_reason(path, error)});
    return status_prepared;
  }
  if (status != msg_cannot_open_file && status != msg_cannot_read_file && status != msg_not_regular_file) return status;
  msg_format(status, {path});
  return status_prepared;
}

int current_window_refuses() {
  gfx_ensure_output_window();
  return !gfx_cur || gfx_cur->held;
}

// Waits out the frame's delay, from when the frame started.
void wait_frame(std::chrono::steady_clock::time_point start, int delay_ms) {
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(delay_ms))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The bitmap files of a series lie beside the movie: its path without the extension, a '-'
// and a running number over every frame written.
std::string bitmap_base(const std::string& movie_path) {
  const std::size_t slash = movie_path.rfind('/');
  const std::size_t dot = movie_path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? movie_path.substr(0, dot)
                                                                                 : movie_path;
}

// Plays a movie in the current window; with bitmaps every frame shown is also written as a
// bitmap file.
int play(const std::string& name, int mode, int delay, int repeats, bool confirm, bool bitmaps) {
  if (!close_recording()) return msg_cannot_write_file;
  int refused = 0;
  recording.stream = open_movie(name, recording.path, refused);
  if (!recording.stream) return refused;
  movie_frames frames;
  int status = movie_read_frames(recording.stream, frames);
  if (status != 0 || frames.count() < 1) return status;
  if (movie_reserve(frames) != 0) return msg_cannot_read_file;
  // Every frame is checked before the window's picture gives way to the first one.
  std::vector<std::int16_t> words;
  for (int k = 0; k < frames.count() && status == 0; ++k) status = movie_read_frame(recording.stream, frames, k, words);
  if (status != 0) return status;
  // Cancel at the start question ends the playback before the picture changes.
  if (confirm && msg_confirm(message_start_playback) != 0) return status_cancelled;
  gfx_repaint(1);
  const int n = frames.count();
  const std::string base = bitmap_base(recording.path);
  int written = 0;
  for (int p = 0; p <= repeats && status == 0; ++p) {
    const int length = movie_pass_length(n, mode, p == repeats);
    for (int i = 0; i < length && status == 0; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const int k = movie_pass_frame(n, mode, i);
      status = movie_read_frame(recording.stream, frames, k, words);
      if (status == 0) status = movie_show_frame(words);
      if (status == 0 && bitmaps) {
        char number[24];
        std::snprintf(number, sizeof number, "-%.*d.bmp", bitmap_digits, written++);
        status = gfx_write_dib_file(base + number, 1);
      }
      if (status == 0 && platform::poll_escape() && msg_confirm(message_stopped_at, {k + 1}) != 0)
        status = status_cancelled;
      if (status == 0 && delay > 0) wait_frame(start, delay);
    }
  }
  gfx_repaint(-1);
  return status;
}

// The end of every code: the shared stream closes unless the code keeps it open.
int finish(int status, bool keep_open) {
  // A frame or count that failed to be written has just set it.
  int error = errno;
  if (!keep_open && !close_recording(&error) && status == 0) status = msg_cannot_write_file;
  update_movie_flag();
  return reported(status, recording.path, error);
}

// A frame or the count written with no movie being recorded: the message names what is
// missing rather than the path of an earlier attempt (or none).
int no_recording(const std::string& what) {
  update_movie_flag();
  msg_format(msg_cannot_write_file, {what, "no movie is being recorded (movie_record starts one)"});
  return status_prepared;
}

int play_command(bool bitmaps) {
  if (current_window_refuses()) return status_window_held;
  return finish(play(text_of(builtin_argument(0)), argument_int(1), argument_int(2), argument_int(3),
                     argument_int(4) != 0, bitmaps),
                false);
}

// Records n frames, each after running the command with " i n" appended. The count written
// at the start is rewritten to the frames the file holds, also when a run fails.
int record_by_command(const std::string& name, const std::string& command, int n) {
  char tail[32];
  std::snprintf(tail, sizeof tail, " %d %d", n, n);
  if (command.size() + std::string(tail).size() > record_line_limit) {
    msg_format(status_text_too_long, {static_cast<int>(record_line_limit)});
    return status_prepared;
  }
  if (!create_movie(name)) return msg_cannot_open_file;
  recording.count = 0;
  int status = movie_write_count(recording.stream, n);
  for (int i = 1; i <= n && status == 0; ++i) {
    std::snprintf(tail, sizeof tail, " %d %d", i, n);
    show_box_printf("%d/%d", i, n);
    status = ccl_execute_string((command + tail).c_str(), 0);
    if (status == 0) {
      gfx_ensure_output_window();
      status = movie_append_frame(recording.stream);
    }
    if (status == 0) ++recording.count;
  }
  if (recording.count != n && movie_write_count(recording.stream, recording.count) != 0 && status == 0)
    status = msg_cannot_write_file;
  return status;
}

}  // namespace

int movie_command() {
  switch (ccl_command) {
    case 83: {
      recording.count = 0;
      if (!create_movie(text_of(builtin_argument(0)))) return finish(msg_cannot_open_file, false);
      const int status = movie_write_count(recording.stream, 0);
      return finish(status, status == 0);
    }
    case 84: {
      if (!recording.stream) return no_recording("a movie frame");
      gfx_ensure_output_window();
      const int status = movie_append_frame(recording.stream);
      if (status == 0) ++recording.count;
      return finish(status, status == 0);
    }
    case 85: {
      if (!recording.stream) return no_recording("the movie's frame count");
      return finish(movie_write_count(recording.stream, recording.count), false);
    }
    case 86: return play_command(false);
    case 87: return finish(0, false);
    case 88: {
      return finish(record_by_command(text_of(builtin_argument(0)), text_of(builtin_argument(1)), argument_int(2)),
                    false);
    }
    default: return 0;
  }
}

int bitmap_series_command() { return play_command(true); }

int movie_step_command() {
  switch (ccl_command) {
    case 89: {
      ccl_return_int(0);
      if (current_window_refuses()) return status_window_held;
      close_stream(stepper.stream);
      stepper = movie_stepper{};
      std::string path;
      int refused = 0;
      stepper.stream = open_movie(text_of(builtin_argument(0)), path, refused);
      stepper.path = path;
      int status = stepper.stream ? movie_read_frames(stepper.stream, stepper.frames) : refused;
      if (status == 0 && movie_reserve(stepper.frames) != 0) status = msg_cannot_read_file;
      if (status != 0) {
        close_stream(stepper.stream);
        stepper = movie_stepper{};
        update_movie_flag();
        return reported(status, path, errno);
      }
      stepper.path = path;
      stepper.window = gfx_output_window;
      stepper.width = gfx_cur->width_px;
      stepper.height = gfx_cur->height_px;
      gfx_repaint(1);
      update_movie_flag();
      ccl_return_int(stepper.frames.count());
      return 0;
    }
    case 90: {
      const int n = stepper.frames.count();
      if (!stepper.stream || n < 1) return reported(msg_cannot_read_file, stepper.path, errno);
      gfx_ensure_output_window();
      if (!gfx_cur) return msg_cannot_read_file;
      if (gfx_output_window != stepper.window || gfx_cur->width_px != stepper.width ||
          gfx_cur->height_px != stepper.height) {
        gfx_repaint(-1);
        gfx_repaint(1);
        stepper.window = gfx_output_window;
        stepper.width = gfx_cur->width_px;
        stepper.height = gfx_cur->height_px;
        if (movie_reserve(stepper.frames) != 0) return msg_cannot_read_file;
      }
      const int asked = argument_int(0);
      stepper.current = asked < 0 ? (stepper.current + 1) % n : std::min(asked, n - 1);
      std::vector<std::int16_t> words;
      int status = movie_read_frame(stepper.stream, stepper.frames, stepper.current, words);
      if (status == 0) status = movie_show_frame(words);
      return reported(status, stepper.path, errno);
    }
    case 91:
      close_stream(stepper.stream);
      stepper = movie_stepper{};
      update_movie_flag();
      return 0;
    default: return 0;
  }
}

void movie_reset() {
  // A movie left unfinished is dropped: its old file stays.
  if (recording.save) recording.stream = nullptr;
  recording.save.reset();
  close_stream(recording.stream);
  close_stream(stepper.stream);
  recording = movie_recording{};
  stepper = movie_stepper{};
}
