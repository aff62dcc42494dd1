#pragma once
// What the bands of a sheet window's canvas show, as the row painter last left them: a row
// printed again as it already stands is not painted again. The memory holds only while
// nothing else has written to the canvas; any other write (a clear, a scroll, a resize, an
// expose, a frame drawn over the rows) makes it forget everything.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class DeviceContext;
}

class shown_rows {
 public:
  // Whether pixel rows [top, bottom) of dc's image show `look`, nothing having written to
  // the image since this memory last noted a band.
  bool shows(const platform::DeviceContext& dc, int top, int bottom, std::string_view look);
  // The look pixel rows [top, bottom) of dc's image show, as one band noted since nothing else
  // wrote to the image; empty when that is not known.
  std::string_view shown_look(const platform::DeviceContext& dc, int top, int bottom) const;
  // After [top, bottom) was painted with `look`: the bands it overlaps are forgotten, it is
  // remembered, and the image as it now stands is the one remembered.
  void painted(const platform::DeviceContext& dc, int top, int bottom, std::string look);
  void forget();

  // A pass over the whole window: the bands shown or painted from begin_pass on are marked,
  // so that end_pass can blank the rest of [0, height).
  void begin_pass();
  template <class Fill>
  void end_pass(const platform::DeviceContext& dc, int height, std::string_view blank, Fill&& fill);

 private:
  struct band {
    int bottom;
    std::string look;
    bool in_pass;
  };
  // Forgets the bands that overlap [top, bottom); one of the pass is kept, as unknown.
  void drop(int top, int bottom);
  std::map<int, band> bands_;  // by top
  long long image_ = 0;
  bool pass_ = false;
};

// Each stretch of [0, height) that no band of the pass covers and that does not show the
// look `blank` already: fill(top, bottom) paints it so, and it is remembered.
template <class Fill>
void shown_rows::end_pass(const platform::DeviceContext& dc, int height, std::string_view blank, Fill&& fill) {
  pass_ = false;
  int y = 0;
  std::map<int, int> gaps;
  for (const auto& [top, b] : bands_) {
    if (!b.in_pass) continue;
    if (top > y) gaps.emplace(y, top);
    y = std::max(y, b.bottom);
  }
  if (y < height) gaps.emplace(y, height);
  for (const auto& [top, bottom] : gaps) {
    if (shows(dc, top, bottom, blank)) continue;
    fill(top, bottom);
    painted(dc, top, bottom, std::string(blank));
  }
  for (auto& [top, b] : bands_) b.in_pass = false;
}
