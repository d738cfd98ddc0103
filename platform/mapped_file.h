#pragma once
// A whole file mapped read-only into memory, unmapped when the object goes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnik {

class mapped_file {
 public:
  mapped_file() = default;
  ~mapped_file();
  mapped_file(mapped_file&& other) noexcept;
  mapped_file& operator=(mapped_file&& other) noexcept;
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  // Maps the file; on failure stays empty and stores the reason (no path) in *error.
  // A file too large for the address space (a 32-bit build) is refused, not cut short.
  bool open(const std::string& path, std::string* error);

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }

 private:
  void release();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace varnik
