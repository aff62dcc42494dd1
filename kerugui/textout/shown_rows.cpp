#include "textout/shown_rows.h"

#include <iterator>

#include "Platform/DeviceContext.h"

namespace {
// The look of a band whose pixels are no longer known; no painter draws it.
constexpr std::string_view unknown_look = "?";
}  // namespace

bool shown_rows::shows(const platform::DeviceContext& dc, int top, int bottom, std::string_view look) {
  const long long image = dc.image_key();
  if (image == 0 || image != image_) {
    forget();
    image_ = image;
    return false;
  }
  const auto found = bands_.find(top);
  if (found == bands_.end() || found->second.bottom != bottom || found->second.look != look) return false;
  if (pass_) found->second.in_pass = true;
  return true;
}

std::string_view shown_rows::shown_look(const platform::DeviceContext& dc, int top, int bottom) const {
  const long long image = dc.image_key();
  if (image == 0 || image != image_) return {};
  const auto found = bands_.find(top);
  if (found == bands_.end() || found->second.bottom != bottom || found->second.look == unknown_look) return {};
  return found->second.look;
}

void shown_rows::painted(const platform::DeviceContext& dc, int top, int bottom, std::string look) {
  drop(top, bottom);
  image_ = dc.image_key();
  if (image_ == 0) return;
  bands_[top] = band{bottom, std::move(look), pass_};
}

void shown_rows::drop(int top, int bottom) {
  // The first band that may reach into [top, bottom) starts before it and ends after top.
  auto it = bands_.lower_bound(top);
  if (it != bands_.begin() && std::prev(it)->second.bottom > top) --it;
  while (it != bands_.end() && it->first < bottom) {
    // A band of the pass still counts as covered by it, though no longer as known.
    if (pass_ && it->second.in_pass) {
      it->second.look = unknown_look;
      ++it;
    } else {
      it = bands_.erase(it);
    }
  }
}

void shown_rows::forget() {
  // Within a pass the bands already covered stay marked so that the pass does not blank them.
  for (auto it = bands_.begin(); it != bands_.end();) {
    if (pass_ && it->second.in_pass) {
      it->second.look = unknown_look;
      ++it;
    } else {
      it = bands_.erase(it);
    }
  }
}

void shown_rows::begin_pass() {
  pass_ = true;
  for (auto& [top, b] : bands_) b.in_pass = false;
}
