/*
 * Maps a regular, non-empty file read-only and holds the mapping as a pointer and a length that
 * are set and cleared together. open() drops the earlier mapping first and closes its descriptor
 * on every path. Moving hands the pair over and leaves the source empty, so that a mapping has one
 * owner to unmap it.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace varnik {

mapped_file::~mapped_file() { release(); }

mapped_file::mapped_file(mapped_file&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

mapped_file& mapped_file::operator=(mapped_file&& other) noexcept {
  // Without this test a self-assignment would unmap the file and end up empty.
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void mapped_file::release() {
  // An empty file has no mapping: data_ stays null for it too.
  if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

bool mapped_file::open(const std::string& path, std::string* error) {
  release();
  const auto fail = [error](const char* reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT ? "not found" : std::strerror(errno));
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // The comparison runs in 64 bits whatever the width of off_t and size_t.
  const auto length = static_cast<std::uint64_t>(facts.st_size);
  // With a 32-bit size_t, 2147483647 bytes still pass and one more is refused.
  if (facts.st_size < 0 || length > std::numeric_limits<std::size_t>::max() / 2) {
    ::close(fd);
    return fail("too large to map");
  }
  // mmap rejects a length of zero, so this case gets its own reason.
  if (length == 0) {
    ::close(fd);
    return fail("empty");
  }
  void* mapping = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  // Saved first, because close may overwrite errno.
  const int map_errno = errno;
  ::close(fd);  // the mapping keeps the file
  if (mapping == MAP_FAILED) return fail(std::strerror(map_errno));
  data_ = static_cast<const std::uint8_t*>(mapping);
  size_ = static_cast<std::size_t>(length);
  return true;
}

}  // namespace varnik
