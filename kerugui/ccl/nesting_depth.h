#pragma once
// One level of a recursion that takes frames of the machine stack, counted while it lasts
// so that a text or code file nested deeper than any real one is refused before the stack
// runs out.

class nesting_depth {
 public:
  nesting_depth(int& depth, int limit) : depth_(depth), limit_(limit) { ++depth_; }
  ~nesting_depth() { --depth_; }
  nesting_depth(const nesting_depth&) = delete;
  nesting_depth& operator=(const nesting_depth&) = delete;
  bool too_deep() const { return depth_ > limit_; }

 private:
  int& depth_;
  int limit_;
};
