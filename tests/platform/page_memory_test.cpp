#include "platform/page_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace varnik {
namespace {

std::uint64_t mapped_length(void* block) {
  return *reinterpret_cast<std::uint64_t*>(static_cast<char*>(block) - getpagesize());
}

TEST(PageMemory, RoundsUpToWholePagesPlusTheHeaderPage) {
  const std::uint64_t page = static_cast<std::uint64_t>(getpagesize());
  struct row {
    std::uint64_t asked;
    std::uint64_t mapped;
  };
  const row rows[] = {
      {4 * 1024 * 1024, 4 * 1024 * 1024 + page}, {100, 2 * page}, {1, 2 * page}, {page, 2 * page}, {page + 1, 3 * page},
  };
  for (const row& r : rows) {
    void* block = page_aligned_alloc(r.asked);
    ASSERT_NE(block, nullptr) << r.asked;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % page, 0u) << r.asked;
    EXPECT_EQ(mapped_length(block), r.mapped) << r.asked;
    page_aligned_free(block);
  }
}

TEST(PageMemory, BlocksAreZeroFilledAndWritable) {
  const std::uint64_t size = 3 * 4096 + 17;
  auto* bytes = static_cast<unsigned char*>(page_aligned_alloc(size));
  ASSERT_NE(bytes, nullptr);
  for (std::uint64_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xab, size);
  EXPECT_EQ(bytes[size - 1], 0xab);
  page_aligned_free(bytes);
}

// The shares follow each other from the start of the block to its end, each a run of whole huge
// pages (the last may end with the block), so that no two writers fault in the same page.
TEST(PageMemory, SharesCoverTheBlockOnceInWholeHugePages) {
  constexpr std::uint64_t huge_page = 2 * 1024 * 1024;
  constexpr std::uint64_t stride = 4096;
  const std::uint64_t size = 5 * huge_page + 3 * stride;
  auto* bytes = static_cast<unsigned char*>(page_aligned_alloc(size));
  ASSERT_NE(bytes, nullptr);
  for (unsigned parts : {1u, 2u, 3u, 6u, 64u}) {
    std::uint64_t next = 0;  // where the next share must begin
    for (unsigned part = 0; part < parts; ++part) {
      std::memset(bytes, 0xab, size);
      clear_share(bytes, size, part, parts);
      std::uint64_t begin = size, end = size;
      for (std::uint64_t i = 0; i < size; i += stride) {
        if (bytes[i] == 0 && begin == size) begin = i;
        if (bytes[i] != 0 && begin != size && end == size) end = i;
      }
      if (begin == size) begin = end = next;  // an empty share
      EXPECT_EQ(begin, next) << parts << " parts, share " << part;
      EXPECT_TRUE(end % huge_page == 0 || end == size) << parts << " parts, share " << part;
      EXPECT_EQ(bytes[end - 1 < size ? end - 1 : 0] == 0, end > begin) << parts << " parts, share " << part;
      next = end;
    }
    EXPECT_EQ(next, size) << parts;
  }
  clear_share(bytes, size, 1, 1);  // a share beyond the last, or no block, does nothing
  clear_share(nullptr, size, 0, 1);
  EXPECT_EQ(bytes[0], 0xab);
  page_aligned_free(bytes);
}

TEST(PageMemory, FreeingNullPrintsNothing) {
  testing::internal::CaptureStderr();
  page_aligned_free(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PageMemory, AnImpossibleSizeFailsWithAMessage) {
  testing::internal::CaptureStderr();
  void* block = page_aligned_alloc(~std::uint64_t{0} - 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(err.rfind("Memory allocation failed: ", 0), 0u) << err;
}

}  // namespace
}  // namespace varnik
