// An open host file with one owner.
//
// The descriptor closes when its owner goes; a move hands it over and leaves
// the source closed, so a class that holds one gets correct moves by
// defaulting them. Copies are refused: two owners would close it twice. The
// number is the host's descriptor (on Windows, a C runtime descriptor for
// the file's handle); 0, 1 and 2 are the standard streams (host/streams.h).
#pragma once

#include <utility>

namespace vox {

/// Owns one host file descriptor, or none (-1).
class Descriptor {
 public:
  /// No descriptor.
  Descriptor() = default;
  /// Take ownership of `fd` (-1 for none).
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  /// Closes the descriptor if one is held.
  ~Descriptor() { reset(); }

  /// The descriptor, or -1.
  int get() const { return fd_; }
  /// True when a descriptor is held.
  bool isOpen() const { return fd_ >= 0; }
  /// Close the descriptor, if any, reporting nothing.
  void reset();
  /// Give the descriptor up without closing it; the caller closes it.
  int release() { return std::exchange(fd_, -1); }
  /// A second descriptor of the same open file (sharing its offset and
  /// flags); none when the host has no descriptor left.
  Descriptor duplicate() const;

 private:
  int fd_ = -1;
};

}  // namespace vox
