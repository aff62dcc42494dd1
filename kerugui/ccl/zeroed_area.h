#pragma once
// A byte area that starts as zeros without being written: the permanent variables' area
// of the definition file is some 800 KB, nearly all zeros, and clearing or copying it
// whole made the system hand the program every page of it at each start. Pages the
// program never writes stay the system's shared zero pages.

#include <cstddef>
#include <cstdlib>
#include <memory>

class zeroed_area {
 public:
  // n zero bytes in place of what the area held; false (and the area empty) when the
  // memory cannot be had.
  bool make(std::size_t n) {
    clear();
    if (n == 0) return true;
    bytes_.reset(static_cast<unsigned char*>(std::calloc(n, 1)));
    size_ = bytes_ ? n : 0;
    return bytes_ != nullptr;
  }
  void clear() {
    bytes_.reset();
    size_ = 0;
  }
  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct release {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char, release> bytes_;
  std::size_t size_ = 0;
};
